#pragma once
#include "KORListPtrKORIPLMComponent.h"
#include "KORPlatformExport.h"
#include "KORResult.h"

/// @file
/// Deleting product-data objects.

class KORIReporter;

/// @brief Deletion of stored product-data objects.
class ExportedByKORPlatform KORPLMDeleteServices {
 public:
  /// @brief Removes the listed objects from the product data.
  /// @param components the objects.
  /// @param[in,out] deleted receives each object that was removed, with one reference for the caller.
  /// @param reporter told what cannot be removed, and why.
  /// @retval S_OK all were removed.
  /// @retval S_FALSE some were not.
  /// @retval E_INVALIDARG no reporter.
  static HRESULT RunDelete(const KORListPtrKORIPLMComponent& components, KORListPtrKORIPLMComponent& deleted,
                           KORIReporter* reporter);
};
