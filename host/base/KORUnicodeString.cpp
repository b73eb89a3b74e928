/*
 * Keeps text as one UTF-8 string while callers count in characters, meaning code points. Raw text
 * passes through korutf8::Sanitize on its way in; text from another KORUnicodeString is joined or
 * cut without a second pass. ByteOffsetOf turns a character position into a byte offset, and
 * SearchSubString goes back by counting the code points before a match. ConvertToChar is the
 * exception: its sizes are bytes.
 */
#include <LUMPublishCommon/platform/KORUnicodeString.h>

#include <cstdio>
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "KORUtf8.h"

KORUnicodeString::KORUnicodeString(const char* utf8)
    : _Utf8(utf8 ? korutf8::Sanitize(utf8) : std::string()) {}

// The given count decides the length, so a zero byte does not end the text as it does in the
// constructor above.
KORUnicodeString::KORUnicodeString(const char* bytes, std::size_t byteCount)
    : _Utf8(bytes ? korutf8::Sanitize(std::string_view(bytes, byteCount)) : std::string()) {}

KORUnicodeString::KORUnicodeString(std::string_view utf8) : _Utf8(korutf8::Sanitize(utf8)) {}

KORUnicodeString& KORUnicodeString::operator=(const char* utf8) {
  _Utf8 = utf8 ? korutf8::Sanitize(utf8) : std::string();
  return *this;
}

int KORUnicodeString::GetLengthInChar() const { return static_cast<int>(korutf8::CountCodePoints(_Utf8)); }

// bufferSize includes the terminator; the result is the number of bytes written without it. With
// "aé" (three bytes) and a buffer of 3, n starts at 2, falls inside the é and steps back to 1, so
// "a" is written.
int KORUnicodeString::ConvertToChar(char* buffer, int bufferSize) const {
  if (!buffer || bufferSize <= 0) return 0;
  std::size_t n = std::min(_Utf8.size(), static_cast<std::size_t>(bufferSize - 1));
  // Never cut a character in half.
  while (n > 0 && n < _Utf8.size() && (static_cast<unsigned char>(_Utf8[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buffer, _Utf8.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

namespace {
// snprintf returns the length it needs even when the buffer is too small. "%0100d" needs 100, so a
// second call writes into 101 bytes, terminator included, and the result is cut to 100.
template <class T>
std::string Format(const char* format, T value) {
  char buffer[64];
  const int n = std::snprintf(buffer, sizeof buffer, format, value);
  if (n < 0) return {};
  if (static_cast<std::size_t>(n) < sizeof buffer) return std::string(buffer, static_cast<std::size_t>(n));
  std::string big(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), format, value);
  big.resize(static_cast<std::size_t>(n));
  return big;
}
}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// A caller's format has to suit the type of value in each of these overloads; nothing checks it.
void KORUnicodeString::BuildFromNum(int value, const char* format) { _Utf8 = korutf8::Sanitize(Format(format ? format : "%d", value)); }
void KORUnicodeString::BuildFromNum(long long value, const char* format) { _Utf8 = korutf8::Sanitize(Format(format ? format : "%lld", value)); }
void KORUnicodeString::BuildFromNum(double value, const char* format) { _Utf8 = korutf8::Sanitize(Format(format ? format : "%g", value)); }

namespace {
// "%d" as sscanf reads it (leading space, a sign, digits; -1 when the text holds nothing, 0 when
// it does not begin with a number), but a number beyond the int range is clamped to it instead
// of being undefined.
int ParseDecimal(const std::string& text, int* value) {
  const char* p = text.c_str();
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (!*p) return -1;
  char* end = nullptr;
  // strtoll itself stops at the long long limits, so the clamp below works for any number of
  // digits: 99999999999 becomes 2147483647.
  const long long parsed = std::strtoll(p, &end, 10);
  if (end == p) return 0;
  *value = parsed < INT_MIN ? INT_MIN : parsed > INT_MAX ? INT_MAX : static_cast<int>(parsed);
  return 1;
}
}  // namespace

int KORUnicodeString::ConvertToNum(int* value, const char* format) const {
  if (!value) return 0;
  if (!format || std::strcmp(format, "%d") == 0) return ParseDecimal(_Utf8, value);
  // Read into a local first, so the caller's value stays unchanged unless exactly one number was
  // converted.
  int parsed = 0;
  const int n = std::sscanf(_Utf8.c_str(), format ? format : "%d", &parsed);
  if (n == 1) *value = parsed;
  return n;
}

int KORUnicodeString::ConvertToNum(double* value, const char* format) const {
  if (!value) return 0;
  double parsed = 0;
  const int n = std::sscanf(_Utf8.c_str(), format ? format : "%lf", &parsed);
  if (n == 1) *value = parsed;
  return n;
}
#pragma GCC diagnostic pop

std::size_t KORUnicodeString::ByteOffsetOf(int position) const {
  return position <= 0 ? 0 : korutf8::OffsetOfCodePoint(_Utf8, static_cast<std::size_t>(position));
}

char32_t KORUnicodeString::CharAt(int position) const {
  // Needed because ByteOffsetOf maps negative positions to 0, which would return the first
  // character.
  if (position < 0) return 0;
  return korutf8::DecodeAt(_Utf8, ByteOffsetOf(position));
}

char32_t KORUnicodeString::LastChar() const {
  if (_Utf8.empty()) return 0;
  // Starts at the last byte and steps back over continuation bytes (10xxxxxx) to the one that
  // begins the character.
  std::size_t i = _Utf8.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(_Utf8[i]) & 0xC0) == 0x80) --i;
  return korutf8::DecodeAt(_Utf8, i);
}

KORUnicodeString KORUnicodeString::SubString(int start, int length) const {
  // A negative start moves to 0 without shortening length: SubString(-2, 3) gives the first three
  // characters.
  if (start < 0) start = 0;
  if (length <= 0) return {};
  const std::size_t from = ByteOffsetOf(start);
  const std::size_t to = korutf8::OffsetOfCodePoint(_Utf8, static_cast<std::size_t>(start) + static_cast<std::size_t>(length));
  KORUnicodeString out;
  if (from < to) out._Utf8.assign(_Utf8, from, to - from);
  return out;
}

int KORUnicodeString::SearchSubString(const KORUnicodeString& what, int from) const {
  const std::size_t at = _Utf8.find(what._Utf8, ByteOffsetOf(from));
  if (at == std::string::npos) return -1;
  // Converts the byte offset back to a position: "b" in "aéb" is found at byte 3 and reported as
  // 2.
  return static_cast<int>(korutf8::CountCodePoints(std::string_view(_Utf8).substr(0, at)));
}

int KORUnicodeString::ReplaceAll(const KORUnicodeString& what, const KORUnicodeString& with) {
  // An empty pattern matches everywhere and would never move pos forward.
  if (what._Utf8.empty()) return 0;
  int count = 0;
  std::string out;
  std::size_t pos = 0;
  // The search resumes after each match in the unchanged text, so replacements are not searched
  // again: "aa" to "a" turns "aaaa" into "aa" and returns 2.
  for (std::size_t at; (at = _Utf8.find(what._Utf8, pos)) != std::string::npos; pos = at + what._Utf8.size()) {
    out.append(_Utf8, pos, at - pos);
    out += with._Utf8;
    ++count;
  }
  if (count == 0) return 0;
  out.append(_Utf8, pos, std::string::npos);
  _Utf8 = std::move(out);
  return count;
}

KORUnicodeString& KORUnicodeString::Append(const KORUnicodeString& other) {
  _Utf8 += other._Utf8;
  return *this;
}

KORUnicodeString& KORUnicodeString::Append(const char* utf8) {
  if (utf8) _Utf8 += korutf8::Sanitize(utf8);
  return *this;
}

KORUnicodeString operator+(const KORUnicodeString& a, const KORUnicodeString& b) {
  KORUnicodeString out(a);
  out.Append(b);
  return out;
}

KORUnicodeString operator+(const KORUnicodeString& a, const char* b) {
  KORUnicodeString out(a);
  out.Append(b);
  return out;
}
