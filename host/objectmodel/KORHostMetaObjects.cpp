// Class descriptions of the host's own interfaces and bases, which modules name as the
// interfaces and bases of their classes.
#include <new>

#include <LUMPublishCommon/platform/KORAdapterCAfrComponentController.h>
#include <LUMPublishCommon/platform/KORBaseUnknown.h>
#include <LUMPublishCommon/platform/KORCAfrMenuEntryPointAdapter.h>
#include <LUMPublishCommon/platform/KORICAfrComponentController.h>
#include <LUMPublishCommon/platform/KORICAfrMenuEntryPoint.h>
#include <LUMPublishCommon/platform/KORMetaClass.h>

namespace {

// Kind given to the interface descriptions; the two adapters below pass 0.
constexpr int kInterface = 8;
constexpr const char* kHostFramework = "KORPlatform";

// Each interface type has its own static, so its description is made on the first call and the
// same pointer is answered afterwards. It is built directly, without fct_RetrieveMetaObject, and
// so does not appear in the dictionary's class map.
template <class Interface>
KORMetaClass* InterfaceDescription(const KORMetaClass* base) {
  static KORMetaClass* meta = new (std::nothrow) KORMetaClass(Interface::ClassId(), Interface::ClassName(), base, nullptr, kInterface);
  return meta;
}

}  // namespace

// The root of the chain: its null base is what ends the walk in IsAKindOf.
KORMetaClass* KORBaseUnknown::MetaObject() { return InterfaceDescription<KORBaseUnknown>(nullptr); }
KORMetaClass* KORICAfrMenuEntryPoint::MetaObject() {
  return InterfaceDescription<KORICAfrMenuEntryPoint>(KORBaseUnknown::MetaObject());
}
KORMetaClass* KORICAfrComponentController::MetaObject() {
  return InterfaceDescription<KORICAfrComponentController>(KORBaseUnknown::MetaObject());
}
// Found by class name in the dictionary, so repeated calls share one description. With the
// interface as base, IsAKindOf also accepts the interface's name.
KORMetaClass* KORCAfrMenuEntryPointAdapter::MetaObject() {
  return fct_RetrieveMetaObject(ClassName(), 0, KORICAfrMenuEntryPoint::MetaObject(), nullptr, kHostFramework,
                                sizeof(KORCAfrMenuEntryPointAdapter));
}
KORMetaClass* KORAdapterCAfrComponentController::MetaObject() {
  return fct_RetrieveMetaObject(ClassName(), 0, KORBaseUnknown::MetaObject(), nullptr, kHostFramework,
                                sizeof(KORAdapterCAfrComponentController));
}
