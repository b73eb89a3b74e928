#pragma once
#include "KORListPtrKORIPLMComponent.h"
#include "KORPlatformExport.h"
#include "KORResult.h"

/// @file
/// Export of product data to files.

class KORUnicodeString;

/// @brief Export of product data to files.
class ExportedByKORPlatform KORPLMExportUIServices {
 public:
  /// @brief Writes the listed components (their references, the structure below them and their
  ///   triangle meshes) to one product-structure XML file. Blocks until written.
  /// @param components the components.
  /// @param path the file to write.
  /// @retval S_OK written.
  /// @retval E_INVALIDARG an empty list, or a component that is no product.
  /// @retval E_FAIL the file cannot be written (nothing is left at the path then).
  static HRESULT ExportToKVMDWithXMLMesh(const KORListPtrKORIPLMComponent& components, const KORUnicodeString& path);
};
