#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"
#include "KORUnicodeString.h"

class KORIPLMComponent;

// Names shown to users for product-data objects.
class ExportedByKORPlatform KORPLMAliasServices {
 public:
  static HRESULT GetPLMDisplayName(KORIPLMComponent* component, KORUnicodeString& name, int flags);
};
