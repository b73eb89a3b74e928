#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"

class KORBaseUnknown;
class KORIType;

// Type tests on knowledge objects.
class ExportedByKORPlatform KORCkeObjectTypeAccessProtectedServices {
 public:
  // S_OK with `supports` telling whether the object's type is `type` or derives from it;
  // E_INVALIDARG (and false) when the object or the type is null or not of the product data.
  static HRESULT DoesObjectSupportsType(KORBaseUnknown* object, KORIType* type, bool& supports);
};
