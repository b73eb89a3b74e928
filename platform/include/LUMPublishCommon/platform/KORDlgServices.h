#pragma once
#include "KORPlatformExport.h"
#include "KORUnicodeString.h"

/// @file
/// Helpers of the file dialogs.

/// @brief Helpers of the host's file dialogs.
class ExportedByKORPlatform KORDlgServices {
 public:
  /// @brief The extension of the last component of a file name.
  /// @param fileName the file name or path.
  /// @return it without the dot and with its letter case kept ("report.PDF" gives "PDF"); empty when
  ///   the name has none.
  static KORUnicodeString GetFileExtensionName(const KORUnicodeString& fileName);
};
