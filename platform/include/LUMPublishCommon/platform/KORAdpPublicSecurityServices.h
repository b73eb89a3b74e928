#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"
#include "KORString.h"

// Access rights of the connected user.
class ExportedByKORPlatform KORAdpPublicSecurityServices {
 public:
  // S_OK when the user holds `right` on the object named by `objectName` (empty: the session
  // itself), E_ACCESSDENIED otherwise.
  static HRESULT CheckAccess(const char* objectName, const KORString& right);
};
