#pragma once
#include <string>

#include "KORPlatformExport.h"
#include "KORUnicodeString.h"

/// @file
/// Keys of JSON objects.

/// @brief A key of a JSON object, as KOROmxAny::MapGetValue takes it.
class ExportedByKORPlatform KOROmxKeyString {
 public:
  /// @brief A key from a UTF-8 text.
  /// @param key the text; null gives the empty key.
  KOROmxKeyString(const char* key) : _Key(key ? key : "") {}
  /// @brief A key from a string.
  /// @param key the text.
  KOROmxKeyString(const KORUnicodeString& key) : _Key(key.Utf8()) {}
  /// @brief The key.
  /// @return its UTF-8 bytes.
  const std::string& Utf8() const { return _Key; }

 private:
  std::string _Key;
};
