#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "KORPlatformExport.h"

// The host's Unicode string. Its 8-bit form is UTF-8: building from 8-bit text assumes UTF-8
// (invalid bytes become U+FFFD), and ConvertToChar gives UTF-8. Lengths and positions count
// characters (Unicode code points), positions are 0-based.
class ExportedByKORPlatform KORUnicodeString {
 public:
  KORUnicodeString() = default;
  KORUnicodeString(const char* utf8);  // null gives the empty string
  KORUnicodeString(const char* bytes, std::size_t byteCount);
  explicit KORUnicodeString(std::string_view utf8);
  KORUnicodeString(const KORUnicodeString&) = default;
  KORUnicodeString(KORUnicodeString&&) noexcept = default;
  KORUnicodeString& operator=(const KORUnicodeString&) = default;
  KORUnicodeString& operator=(KORUnicodeString&&) noexcept = default;
  KORUnicodeString& operator=(const char* utf8);
  ~KORUnicodeString() = default;

  int GetLengthInChar() const;
  // Byte count of the UTF-8 form, without terminator.
  int GetLengthInByte() const { return static_cast<int>(_Utf8.size()); }
  bool IsEmpty() const { return _Utf8.empty(); }

  // The UTF-8 form, zero-terminated, valid until the string changes.
  const char* ConvertToChar() const { return _Utf8.c_str(); }
  // Writes the UTF-8 form into a buffer of the given size, truncated at a character boundary and
  // always terminated; answers the number of bytes written without the terminator.
  int ConvertToChar(char* buffer, int bufferSize) const;
  const std::string& Utf8() const { return _Utf8; }

  // Answers 0 when the strings differ and a positive value when they are equal.
  int Compare(const KORUnicodeString& other) const { return _Utf8 == other._Utf8 ? 1 : 0; }
  bool operator==(const KORUnicodeString& other) const { return _Utf8 == other._Utf8; }
  bool operator!=(const KORUnicodeString& other) const { return _Utf8 != other._Utf8; }

  // Formats one number with a printf-style format ("%d", "%g", ...).
  void BuildFromNum(int value, const char* format = "%d");
  void BuildFromNum(long long value, const char* format = "%lld");
  void BuildFromNum(double value, const char* format = "%g");
  // Parses with a scanf-style format; answers the number of converted items (1 on success, 0
  // or -1 otherwise, as sscanf does). The output keeps its value when nothing converts. With
  // "%d", a number beyond the int range gives the nearest int.
  int ConvertToNum(int* value, const char* format = "%d") const;
  int ConvertToNum(double* value, const char* format = "%lf") const;

  // Character access and sub-strings by 0-based character position. Out-of-range positions
  // give 0 / the empty string / clipped ranges.
  char32_t CharAt(int position) const;
  char32_t LastChar() const;
  KORUnicodeString SubString(int start, int length) const;
  // Position of the first occurrence at or after `from`, -1 when none.
  int SearchSubString(const KORUnicodeString& what, int from = 0) const;
  // Replaces every occurrence of `what` (not empty) by `with`; answers the count.
  int ReplaceAll(const KORUnicodeString& what, const KORUnicodeString& with);

  KORUnicodeString& Append(const KORUnicodeString& other);
  KORUnicodeString& Append(const char* utf8);
  KORUnicodeString& operator+=(const KORUnicodeString& other) { return Append(other); }
  KORUnicodeString& operator+=(const char* utf8) { return Append(utf8); }
  void Clear() { _Utf8.clear(); }

 private:
  std::size_t ByteOffsetOf(int position) const;
  std::string _Utf8;
};

ExportedByKORPlatform KORUnicodeString operator+(const KORUnicodeString& a, const KORUnicodeString& b);
ExportedByKORPlatform KORUnicodeString operator+(const KORUnicodeString& a, const char* b);
