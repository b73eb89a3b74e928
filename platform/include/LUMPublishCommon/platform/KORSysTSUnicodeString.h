#pragma once
#include <string>

#include "KORPlatformExport.h"

// The platform's string for data that crosses threads: a plain value with no shared state.
class ExportedByKORPlatform KORSysTSUnicodeString {
 public:
  KORSysTSUnicodeString() = default;
  KORSysTSUnicodeString(const char* utf8) : _Utf8(utf8 ? utf8 : "") {}
  const char* ConvertToChar() const { return _Utf8.c_str(); }
  int GetLengthInByte() const { return static_cast<int>(_Utf8.size()); }

 private:
  std::string _Utf8;
};
