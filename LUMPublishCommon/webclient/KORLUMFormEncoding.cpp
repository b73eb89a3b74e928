/*
 * Encodes text byte by byte for web requests, once as a form value and once as a quoted name in a
 * disposition header, each with its own set of escaped bytes.
 */
#include "LUMPublishCommon/webclient/KORLUMFormEncoding.h"

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// The byte 0x2F becomes %2F. It must come in unsigned, since a negative char would index before
// the start of kHex.
void AppendPercent(std::string& out, unsigned char byte) {
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
}

bool IsUnreservedInForm(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
         c == '.' || c == '_';
}

}  // namespace

// The text "a b&c" becomes "a+b%26c", and a two-byte character such as C3 A9 becomes %C3%A9.
std::string KORLUMFormUrlEncode(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (const char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreservedInForm(c)) out += ch;
    else if (c == ' ') out += '+';
    else AppendPercent(out, c);
  }
  return out;
}

// The name a "b" becomes a %22b%22; spaces, percent signs and non-ASCII bytes stay as they are.
std::string KORLUMEscapeDispositionName(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (const char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\r' || c == '\n') AppendPercent(out, c);
    else out += ch;
  }
  return out;
}
