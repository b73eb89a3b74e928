#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"

/// @file
/// The JSON reader.

class KOROmxAny;
class KOROmxUTF8String;

/// @brief The host's JSON reader. Never throws.
class ExportedByKORPlatform KOROmxJson {
 public:
  /// @brief A reader; it keeps nothing between texts.
  KOROmxJson() = default;
  /// @brief Reads a JSON text.
  /// @param text the UTF-8 text.
  /// @param[out] root the value read; unchanged when the text does not parse.
  /// @retval S_OK read.
  /// @retval E_FAIL the text is not JSON (an invalid byte sequence, a lone surrogate, cut short, ...).
  HRESULT parse(const KOROmxUTF8String& text, KOROmxAny& root);
};
