#pragma once
#include "KORPlatformExport.h"
#include "KORString.h"
#include "KORUnicodeString.h"

// Texts shown to users, by catalog and key. Catalogs are files of the frame's resources.
class ExportedByKORPlatform KORMsgCatalog {
 public:
  // The text under `key` in the catalog named `catalog`, with the placeholders /P1, /P2, ...
  // replaced by parameters[0], parameters[1], ... (`parameterCount` of them; `parameters` may be
  // null when the count is 0). `defaultText` when the catalog or the key is missing.
  // `catalogFolder` names a folder to read the catalog from; null: the frame's resources.
  static KORUnicodeString BuildMessage(const KORString& catalog, const KORString& key,
                                       const KORUnicodeString* parameters = nullptr, int parameterCount = 0,
                                       const KORUnicodeString& defaultText = KORUnicodeString(),
                                       const char* catalogFolder = nullptr);
};
