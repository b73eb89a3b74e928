#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"

class KOROmxAny;
class KOROmxUTF8String;

// JSON reader. Never throws: a text that does not parse answers E_FAIL and leaves the root as
// it was.
class ExportedByKORPlatform KOROmxJson {
 public:
  KOROmxJson() = default;
  HRESULT parse(const KOROmxUTF8String& text, KOROmxAny& root);
};
