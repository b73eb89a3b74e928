/*
 * Gives the callback interface its identity and its run-time class description. ClassId and
 * ClassName both go through MetaObject, which makes the description when there is none yet and
 * keeps it in the static meta_object for later calls. Copying adds nothing to what KORBaseUnknown
 * does.
 */
#include "LUMPublishCommon/webclient/KORILUMQoLoServicesCB.h"

#include <new>

#include <LUMPublishCommon/platform/KORMetaClass.h>

// {7AD7898B-B6D3-4A41-9FCE-E7F6F25BF93D}
const IID IID_KORILUMQoLoServicesCB = {0x7AD7898B, 0xB6D3, 0x4A41, {0x9F, 0xCE, 0xE7, 0xF6, 0xF2, 0x5B, 0xF9, 0x3D}};

KORILUMQoLoServicesCB::KORILUMQoLoServicesCB() = default;
KORILUMQoLoServicesCB::KORILUMQoLoServicesCB(const KORILUMQoLoServicesCB& other) : KORBaseUnknown(other) {}
KORILUMQoLoServicesCB& KORILUMQoLoServicesCB::operator=(const KORILUMQoLoServicesCB& other) {
  KORBaseUnknown::operator=(other);
  return *this;
}
KORILUMQoLoServicesCB::~KORILUMQoLoServicesCB() = default;

HRESULT KORILUMQoLoServicesCB::QueryInterface(const IID& iid, void** out) {
  return KORQueryAs<KORILUMQoLoServicesCB, KORBaseUnknown>(this, iid, out);
}

KORMetaClass* KORILUMQoLoServicesCB::meta_object = nullptr;

namespace {
constexpr const char* kClassName = "KORILUMQoLoServicesCB";
constexpr int kInterfaceKind = 8;
}  // namespace

KORMetaClass* KORILUMQoLoServicesCB::MetaObject() {
  if (!meta_object) {
    // When no memory is obtained the pointer stays null, nothing is entered in the dictionary, and
    // the next call tries again.
    meta_object = new (std::nothrow)
        KORMetaClass(IID_KORILUMQoLoServicesCB, kClassName, KORBaseUnknown::MetaObject(), nullptr, kInterfaceKind);
    if (meta_object) {
      AddDictionary(IID_KORILUMQoLoServicesCB, CLSID_KORMetaClass, kClassName, "MetaObject", nullptr, meta_object,
                    nullptr, nullptr, 1, 0, 2, nullptr);
      meta_object->SetFWname("LUMPublishOnLUMCom");
    }
  }
  return meta_object;
}

// Without a description the constant answers, which is the same identity the description would
// have been made with.
const IID& KORILUMQoLoServicesCB::ClassId() {
  const KORMetaClass* meta = MetaObject();
  return meta ? meta->ClassId() : IID_KORILUMQoLoServicesCB;
}

const char* KORILUMQoLoServicesCB::ClassName() {
  const KORMetaClass* meta = MetaObject();
  return meta ? meta->ClassName() : kClassName;
}
