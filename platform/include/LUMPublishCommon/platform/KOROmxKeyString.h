/*
 * Carries a JSON member name as UTF-8 for KOROmxAny lookups.
 */
#pragma once
#include <string>

#include "KORPlatformExport.h"
#include "KORUnicodeString.h"

// A key of a JSON object.
class ExportedByKORPlatform KOROmxKeyString {
 public:
  // Null becomes the empty key, because std::string must not be built from null.
  KOROmxKeyString(const char* key) : _Key(key ? key : "") {}
  KOROmxKeyString(const KORUnicodeString& key) : _Key(key.Utf8()) {}
  const std::string& Utf8() const { return _Key; }

 private:
  std::string _Key;
};
