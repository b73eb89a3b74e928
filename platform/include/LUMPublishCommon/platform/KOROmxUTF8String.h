#pragma once
#include <cstddef>
#include <string>

#include "KORPlatformExport.h"

class KORUnicodeString;

// UTF-8 text, as the JSON reader and the text stream take and give it.
class ExportedByKORPlatform KOROmxUTF8String {
 public:
  KOROmxUTF8String() = default;
  explicit KOROmxUTF8String(const KORUnicodeString& text);
  explicit KOROmxUTF8String(std::string bytes) : _Bytes(std::move(bytes)) {}

  const char* asChar() const { return _Bytes.c_str(); }
  std::size_t length() const { return _Bytes.size(); }
  std::string& bytes() { return _Bytes; }
  const std::string& bytes() const { return _Bytes; }

 private:
  std::string _Bytes;
};
