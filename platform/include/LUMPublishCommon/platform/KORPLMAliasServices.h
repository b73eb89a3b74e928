#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"
#include "KORUnicodeString.h"

/// @file
/// Names of product-data objects.

class KORIPLMComponent;

/// @brief Names shown to users for product-data objects.
class ExportedByKORPlatform KORPLMAliasServices {
 public:
  /// @brief The name users see of a component.
  /// @param component the component.
  /// @param[out] name its display name.
  /// @param flags 0.
  /// @retval S_OK written.
  /// @retval E_INVALIDARG the component is null or not of the product data.
  static HRESULT GetPLMDisplayName(KORIPLMComponent* component, KORUnicodeString& name, int flags);
};
