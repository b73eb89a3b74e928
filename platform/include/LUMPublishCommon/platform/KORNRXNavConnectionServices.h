#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"
#include "KORString.h"

/// @file
/// The product-data connection.

/// @brief The product-data connection of the session.
class ExportedByKORPlatform KORNRXNavConnectionServices {
 public:
  /// @brief The connected data provider.
  /// @param[out] providerName its name ("PLM1", "TST", ...); empty when none is connected.
  /// @retval S_OK one is connected.
  /// @retval E_FAIL none is.
  static HRESULT GetConnectedProvider(KORString& providerName);
};
