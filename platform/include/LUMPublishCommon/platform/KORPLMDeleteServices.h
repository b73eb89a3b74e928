#pragma once
#include "KORListPtrKORIPLMComponent.h"
#include "KORPlatformExport.h"
#include "KORResult.h"

class KORIReporter;

// Deletion of stored product-data objects.
class ExportedByKORPlatform KORPLMDeleteServices {
 public:
  // Removes the listed objects from the product data. Appends to `deleted` each object that was
  // removed, with one reference for the caller; what cannot be removed is told to the reporter.
  // S_OK when all were removed, S_FALSE when some were not, E_INVALIDARG without a reporter.
  static HRESULT RunDelete(const KORListPtrKORIPLMComponent& components, KORListPtrKORIPLMComponent& deleted,
                           KORIReporter* reporter);
};
