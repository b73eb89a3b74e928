#pragma once
#include <string>

#include "KORPlatformExport.h"

/// @file
/// Strings that cross threads.

/// @brief The platform's string for data that crosses threads: a plain UTF-8 value with no shared state.
class ExportedByKORPlatform KORSysTSUnicodeString {
 public:
  /// @brief The empty string.
  KORSysTSUnicodeString() = default;
  /// @brief A copy of a UTF-8 text.
  /// @param utf8 the text; null gives the empty string.
  KORSysTSUnicodeString(const char* utf8) : _Utf8(utf8 ? utf8 : "") {}
  /// @brief The text.
  /// @return it, zero-terminated, valid until the string changes or goes.
  const char* ConvertToChar() const { return _Utf8.c_str(); }
  /// @brief The length.
  /// @return the byte count.
  int GetLengthInByte() const { return static_cast<int>(_Utf8.size()); }

 private:
  std::string _Utf8;
};
