#pragma once
#include "KORPlatformExport.h"
#include "KORString.h"
#include "KORUnicodeString.h"

/// @file
/// Message catalogs.

/// @brief Texts shown to users, by catalog and key. Catalogs are files of the frame's resources.
class ExportedByKORPlatform KORMsgCatalog {
 public:
  /// @brief A text of a catalog.
  /// @param catalog the catalog's name.
  /// @param key the text's key.
  /// @param parameters replace the placeholders /P1, /P2, ... in order; may be null when the count
  ///   is 0.
  /// @param parameterCount how many.
  /// @param defaultText answered when the catalog or the key is missing.
  /// @param catalogFolder a folder to read the catalog from; null: the frame's resources.
  /// @return the text with its placeholders replaced, or `defaultText`.
  static KORUnicodeString BuildMessage(const KORString& catalog, const KORString& key,
                                       const KORUnicodeString* parameters = nullptr, int parameterCount = 0,
                                       const KORUnicodeString& defaultText = KORUnicodeString(),
                                       const char* catalogFolder = nullptr);
};
