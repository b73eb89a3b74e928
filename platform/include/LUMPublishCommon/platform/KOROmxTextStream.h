/*
 * Joins pieces of text in one string and gives the result as UTF-8.
 */
#pragma once
#include <string>

#include "KORPlatformExport.h"

class KORUnicodeString;
class KOROmxUTF8String;

// Text builder.
class ExportedByKORPlatform KOROmxTextStream {
 public:
  KOROmxTextStream& operator<<(const KORUnicodeString& text);
  KOROmxTextStream& operator<<(const char* text);
  // Being const, it leaves the gathered text in place.
  void GetOutputUTF8(KOROmxUTF8String& out) const;

 private:
  std::string _Text;
};
