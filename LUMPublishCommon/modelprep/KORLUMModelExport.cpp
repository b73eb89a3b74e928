// Export of one component to the temporary product-structure file.
#include <LUMPublishCommon/platform/KORPLMExportUIServices.h>
#include <LUMPublishCommon/platform/KORSysEnvironment.h>
#include <LUMPublishCommon/platform/KORSysFiles.h>

#include "LUMPublishCommon/modelprep/KORLUMModelPreparation.h"

HRESULT KORLUMModelPreparation::ExportComponent(KORIPLMComponent* component, int position, KORUnicodeString& path) {
  KORListPtrKORIPLMComponent components;
  components.Append(component);
  const KORUnicodeString directory(KORGetEnv("KORTemp"));
  KORUnicodeString* file = nullptr;
  KORMakePath(directory, KORUnicodeString("Product.kvmd"), &file);
  // The same name serves every export; only a file that cannot be deleted makes a new one.
  if (file && KORFileAccess(*file, 0, 0) == 0 && KORDeleteFile(*file) != 0) {
    delete file;
    file = nullptr;
    KORUnicodeString pid, index;
    pid.BuildFromNum(KORGetProcessId(), "%d");
    index.BuildFromNum(position, "%d");
    KORMakePath(directory, KORUnicodeString("Product") + pid + "_" + index + ".kvmd", &file);
  }
  if (!file) return E_FAIL;
  const HRESULT hr = KORPLMExportUIServices::ExportToKVMDWithXMLMesh(components, *file);
  if (hr >= 0) path = *file;
  delete file;
  return hr >= 0 ? S_OK : E_FAIL;
}
