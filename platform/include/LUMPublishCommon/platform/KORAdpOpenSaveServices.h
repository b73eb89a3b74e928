#pragma once
#include "KORListPtrKORBaseUnknown.h"
#include "KORPlatformExport.h"
#include "KORResult.h"

/// @file
/// Saving product-data objects.

/// @brief Saving new product-data objects to the data provider.
class ExportedByKORPlatform KORAdpOpenSaveServices {
 public:
  /// @brief Stores every listed object in the product data.
  /// @param objects the new objects (the roots a simplification made).
  /// @param errorReviewer reserved; pass null.
  /// @retval S_OK all were saved.
  /// @retval E_INVALIDARG an empty list, or an object that is not a new product-data object.
  /// @retval E_FAIL the session refuses; nothing is saved then.
  static HRESULT Save(const KORListPtrKORBaseUnknown& objects, void* errorReviewer);
};
