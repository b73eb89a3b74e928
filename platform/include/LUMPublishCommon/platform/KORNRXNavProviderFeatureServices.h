#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"

/// @file
/// Features of the connected data provider.

/// @brief Features of the connected data provider.
class ExportedByKORPlatform KORNRXNavProviderFeatureServices {
 public:
  /// @brief Whether the provider supports publishing to a community.
  /// @retval S_OK it does.
  /// @retval E_FAIL it does not, or no provider is connected.
  static HRESULT IsPublishOnLUMSupported();
};
