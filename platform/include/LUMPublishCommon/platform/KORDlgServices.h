#pragma once
#include "KORPlatformExport.h"
#include "KORUnicodeString.h"

// Helpers of the host's file dialogs.
class ExportedByKORPlatform KORDlgServices {
 public:
  // The extension of the last component of a file name, without the dot and with its letter
  // case kept ("report.PDF" gives "PDF"); empty when the name has none.
  static KORUnicodeString GetFileExtensionName(const KORUnicodeString& fileName);
};
