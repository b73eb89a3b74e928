#include <LUMPublishCommon/platform/KORBOA.h>
#include <LUMPublishCommon/platform/KORMetaClass.h>

KORBaseUnknown* ToCreateBOA(KORBaseUnknown*, KORBaseUnknown*, const KORMetaClass* meta, const IID& iid,
                            KORInstanceFactory factory) {
  if (!meta || !factory) return nullptr;
  KORBaseUnknown* instance = factory();
  if (!instance) return nullptr;
  void* asInterface = nullptr;
  if (instance->QueryInterface(iid, &asInterface) < 0 || !asInterface) {
    instance->Release();
    return nullptr;
  }
  // Only the question counted: the caller keeps the factory's reference on the instance.
  instance->Release();
  return instance;
}
