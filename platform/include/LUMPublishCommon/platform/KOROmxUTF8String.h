#pragma once
#include <cstddef>
#include <string>

#include "KORPlatformExport.h"

/// @file
/// UTF-8 text of the JSON reader and the text stream.

class KORUnicodeString;

/// @brief UTF-8 text, as the JSON reader and the text stream take and give it.
class ExportedByKORPlatform KOROmxUTF8String {
 public:
  /// @brief The empty text.
  KOROmxUTF8String() = default;
  /// @brief The UTF-8 form of a string.
  /// @param text the string.
  explicit KOROmxUTF8String(const KORUnicodeString& text);
  /// @brief These bytes, taken as they are.
  /// @param bytes the bytes.
  explicit KOROmxUTF8String(std::string bytes) : _Bytes(std::move(bytes)) {}

  /// @brief The bytes, zero-terminated.
  /// @return them, valid until the text changes or goes.
  const char* asChar() const { return _Bytes.c_str(); }
  /// @brief The byte count.
  /// @return it.
  std::size_t length() const { return _Bytes.size(); }
  /// @brief The bytes, to change.
  /// @return them.
  std::string& bytes() { return _Bytes; }
  /// @brief The bytes.
  /// @return them.
  const std::string& bytes() const { return _Bytes; }

 private:
  std::string _Bytes;
};
