#pragma once
#include <LUMPublishCommon/LUMPublishCommonExport.h>
#include <LUMPublishCommon/platform/KORBaseUnknown.h>
#include <LUMPublishCommon/platform/KORListValKORUnicodeString.h>

extern ExportedByLUMPublishCommon const IID IID_KORILUMQoLoServicesCB;

class KORMetaClass;

// Receiver of the community server's supported file extensions, told after each background
// fetch of the shared web-service client.
class ExportedByLUMPublishCommon KORILUMQoLoServicesCB : public KORBaseUnknown {
 public:
  KORILUMQoLoServicesCB();
  KORILUMQoLoServicesCB(const KORILUMQoLoServicesCB& other);
  KORILUMQoLoServicesCB& operator=(const KORILUMQoLoServicesCB& other);
  ~KORILUMQoLoServicesCB() override;

  HRESULT QueryInterface(const IID& iid, void** out) override;

  // The extensions of every media type in one list, which lives only during the call.
  virtual void onGetListOfSupportedExtensionCB(KORListValKORUnicodeString& extensions) = 0;

  // Both make the class description first when needed, and answer what it holds.
  static const IID& ClassId();
  static const char* ClassName();
  // The class description, made and entered in the host's object dictionary on the first call
  // (the module's registration makes that call at load); null only when no memory was obtained.
  static KORMetaClass* MetaObject();

 private:
  static KORMetaClass* meta_object;
};
