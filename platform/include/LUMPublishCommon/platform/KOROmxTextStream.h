#pragma once
#include <string>

#include "KORPlatformExport.h"

/// @file
/// Building texts.

class KORUnicodeString;
class KOROmxUTF8String;

/// @brief A text builder; what is written is kept in order and given back in UTF-8.
class ExportedByKORPlatform KOROmxTextStream {
 public:
  /// @brief Appends a string.
  /// @param text the string.
  /// @return this stream.
  KOROmxTextStream& operator<<(const KORUnicodeString& text);
  /// @brief Appends a UTF-8 text.
  /// @param text the text; null appends nothing.
  /// @return this stream.
  KOROmxTextStream& operator<<(const char* text);
  /// @brief The text built so far.
  /// @param[out] out its UTF-8 bytes.
  void GetOutputUTF8(KOROmxUTF8String& out) const;

 private:
  std::string _Text;
};
