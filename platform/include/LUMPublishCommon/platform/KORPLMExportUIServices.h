#pragma once
#include "KORListPtrKORIPLMComponent.h"
#include "KORPlatformExport.h"
#include "KORResult.h"

class KORUnicodeString;

// Export of product data to files.
class ExportedByKORPlatform KORPLMExportUIServices {
 public:
  // Writes the listed components (their references, the structure below them and their
  // triangle meshes) to one product-structure XML file at `path`. S_OK when written;
  // E_INVALIDARG for an empty list or a component that is no product; E_FAIL when the file
  // cannot be written (nothing is left at the path then).
  static HRESULT ExportToKVMDWithXMLMesh(const KORListPtrKORIPLMComponent& components, const KORUnicodeString& path);
};
