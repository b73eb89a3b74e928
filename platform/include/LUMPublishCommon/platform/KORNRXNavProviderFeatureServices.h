#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"

// Features of the connected data provider.
class ExportedByKORPlatform KORNRXNavProviderFeatureServices {
 public:
  // S_OK when the provider supports publishing to a community, E_FAIL otherwise (also when
  // no provider is connected).
  static HRESULT IsPublishOnLUMSupported();
};
