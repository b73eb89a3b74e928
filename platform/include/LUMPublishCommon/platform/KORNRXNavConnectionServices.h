#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"
#include "KORString.h"

// The product-data connection of the session.
class ExportedByKORPlatform KORNRXNavConnectionServices {
 public:
  // Name of the connected data provider; E_FAIL and an empty name when none is connected.
  static HRESULT GetConnectedProvider(KORString& providerName);
};
