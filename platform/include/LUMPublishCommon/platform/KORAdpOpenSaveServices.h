#pragma once
#include "KORListPtrKORBaseUnknown.h"
#include "KORPlatformExport.h"
#include "KORResult.h"

// Saving new product-data objects to the data provider.
class ExportedByKORPlatform KORAdpOpenSaveServices {
 public:
  // Stores every listed object in the product data. S_OK when all were saved; E_INVALIDARG for
  // an empty list or an object that is not a new product-data object; E_FAIL when the session
  // refuses (nothing is saved then). `errorReviewer` is reserved; pass null.
  static HRESULT Save(const KORListPtrKORBaseUnknown& objects, void* errorReviewer);
};
