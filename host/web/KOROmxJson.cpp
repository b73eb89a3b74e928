#include <LUMPublishCommon/platform/KOROmxJson.h>

#include <LUMPublishCommon/platform/KOROmxUTF8String.h>

#include "host/web/KOROmxAnyImpl.h"

namespace {

// Deeper documents are refused: server answers are shallow, and a hostile one must not exhaust
// the stack of code that walks the value.
constexpr int maxDepth = 512;

bool NestingWithinLimit(const std::string& text) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

}  // namespace

HRESULT KOROmxJson::parse(const KOROmxUTF8String& text, KOROmxAny& root) {
  if (!root._Impl) return E_OUTOFMEMORY;
  if (!NestingWithinLimit(text.bytes())) return E_FAIL;
  // The parser takes a zero byte for the end of the text, so "{...}\0garbage" would pass; a raw
  // zero byte is never JSON.
  if (text.bytes().find('\0') != std::string::npos) return E_FAIL;
  try {
    nlohmann::json parsed = nlohmann::json::parse(text.bytes(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) return E_FAIL;
    root._Impl->value = std::move(parsed);
    return S_OK;
  } catch (...) {
    // Only allocation failures reach here.
    return E_FAIL;
  }
}
