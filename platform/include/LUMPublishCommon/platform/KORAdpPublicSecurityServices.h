#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"
#include "KORString.h"

/// @file
/// Access rights of the connected user.

/// @brief Access rights of the connected user.
class ExportedByKORPlatform KORAdpPublicSecurityServices {
 public:
  /// @brief Whether the user holds a right.
  /// @param objectName the object; empty: the session itself.
  /// @param right the right, such as "EXPORT".
  /// @retval S_OK the user holds it.
  /// @retval E_ACCESSDENIED the user does not.
  static HRESULT CheckAccess(const char* objectName, const KORString& right);
};
