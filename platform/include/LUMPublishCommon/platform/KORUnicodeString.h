#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "KORPlatformExport.h"

/// @file
/// The host's Unicode string.

/// @brief The host's Unicode string.
///
/// Its 8-bit form is UTF-8: building from 8-bit text assumes UTF-8 (invalid bytes become U+FFFD),
/// and ConvertToChar gives UTF-8. Lengths and positions count characters (Unicode code points);
/// positions are 0-based.
class ExportedByKORPlatform KORUnicodeString {
 public:
  /// @brief The empty string.
  KORUnicodeString() = default;
  /// @brief A string from a zero-terminated UTF-8 text.
  /// @param utf8 the text; null gives the empty string.
  KORUnicodeString(const char* utf8);  // null gives the empty string
  /// @brief A string from UTF-8 bytes.
  /// @param bytes the bytes (zero bytes included); null gives the empty string.
  /// @param byteCount their count.
  KORUnicodeString(const char* bytes, std::size_t byteCount);
  /// @brief A string from UTF-8 bytes.
  /// @param utf8 the bytes.
  explicit KORUnicodeString(std::string_view utf8);
  /// @brief A copy.
  KORUnicodeString(const KORUnicodeString&) = default;
  /// @brief Moves the text in; the other string is left empty or valid.
  KORUnicodeString(KORUnicodeString&&) noexcept = default;
  /// @brief Takes a copy.
  /// @return this string.
  KORUnicodeString& operator=(const KORUnicodeString&) = default;
  /// @brief Moves the text in.
  /// @return this string.
  KORUnicodeString& operator=(KORUnicodeString&&) noexcept = default;
  /// @brief Takes a zero-terminated UTF-8 text.
  /// @param utf8 the text; null gives the empty string.
  /// @return this string.
  KORUnicodeString& operator=(const char* utf8);
  /// @brief Frees the text.
  ~KORUnicodeString() = default;

  /// @brief The length.
  /// @return the number of characters.
  int GetLengthInChar() const;
  /// @brief The size of the UTF-8 form.
  /// @return its byte count, without terminator.
  int GetLengthInByte() const { return static_cast<int>(_Utf8.size()); }
  /// @brief Whether the string is empty.
  /// @return true for the empty string.
  bool IsEmpty() const { return _Utf8.empty(); }

  /// @brief The UTF-8 form, for paths, addresses and header lines.
  /// @return it, zero-terminated, valid until the string changes or goes.
  const char* ConvertToChar() const { return _Utf8.c_str(); }
  /// @brief Writes the UTF-8 form into a buffer, cut at a character boundary when it does not fit,
  ///   always terminated.
  /// @param[out] buffer the buffer.
  /// @param bufferSize its size in bytes.
  /// @return the number of bytes written, without the terminator.
  int ConvertToChar(char* buffer, int bufferSize) const;
  /// @brief The UTF-8 form.
  /// @return it, valid until the string changes or goes.
  const std::string& Utf8() const { return _Utf8; }

  /// @brief Equality as the host answers it.
  /// @param other the string compared.
  /// @return 0 when the strings differ, a positive value when they are equal (exactly, letter case
  ///   included).
  int Compare(const KORUnicodeString& other) const { return _Utf8 == other._Utf8 ? 1 : 0; }
  /// @brief Equality.
  /// @param other the string compared.
  /// @return true when equal, exactly.
  bool operator==(const KORUnicodeString& other) const { return _Utf8 == other._Utf8; }
  /// @brief Difference.
  /// @param other the string compared.
  /// @return true when they differ.
  bool operator!=(const KORUnicodeString& other) const { return _Utf8 != other._Utf8; }

  /// @brief Formats a number in place of the text.
  /// @param value the number.
  /// @param format a printf-style format for one int.
  void BuildFromNum(int value, const char* format = "%d");
  /// @brief Formats a number in place of the text.
  /// @param value the number.
  /// @param format a printf-style format for one long long.
  void BuildFromNum(long long value, const char* format = "%lld");
  /// @brief Formats a number in place of the text.
  /// @param value the number.
  /// @param format a printf-style format for one double.
  void BuildFromNum(double value, const char* format = "%g");
  /// @brief Parses a number with a scanf-style format.
  /// @param[out] value the number; unchanged when nothing converts. With "%d", a number beyond the
  ///   int range gives the nearest int.
  /// @param format the format.
  /// @return the number of converted items: 1 on success, 0 or -1 otherwise, as sscanf does.
  int ConvertToNum(int* value, const char* format = "%d") const;
  /// @brief Parses a number with a scanf-style format.
  /// @param[out] value the number; unchanged when nothing converts.
  /// @param format the format.
  /// @return 1 on success, 0 or -1 otherwise.
  int ConvertToNum(double* value, const char* format = "%lf") const;

  /// @brief A character.
  /// @param position 0-based.
  /// @return the character, or 0 out of range.
  char32_t CharAt(int position) const;
  /// @brief The last character.
  /// @return it, or 0 for the empty string.
  char32_t LastChar() const;
  /// @brief A sub-string.
  /// @param start the 0-based position of its first character.
  /// @param length its length in characters; a range beyond the end is clipped.
  /// @return it; empty when `start` is out of range.
  KORUnicodeString SubString(int start, int length) const;
  /// @brief Where a text occurs.
  /// @param what the text looked for.
  /// @param from the 0-based position to start at.
  /// @return the position of the first occurrence at or after `from`, -1 when none.
  int SearchSubString(const KORUnicodeString& what, int from = 0) const;
  /// @brief Replaces every occurrence of a text.
  /// @param what the text replaced; the empty text replaces nothing.
  /// @param with its replacement.
  /// @return the number of replacements.
  int ReplaceAll(const KORUnicodeString& what, const KORUnicodeString& with);

  /// @brief Appends a string.
  /// @param other the string.
  /// @return this string.
  KORUnicodeString& Append(const KORUnicodeString& other);
  /// @brief Appends a UTF-8 text.
  /// @param utf8 the text; null appends nothing.
  /// @return this string.
  KORUnicodeString& Append(const char* utf8);
  /// @brief Appends a string.
  /// @param other the string.
  /// @return this string.
  KORUnicodeString& operator+=(const KORUnicodeString& other) { return Append(other); }
  /// @brief Appends a UTF-8 text.
  /// @param utf8 the text.
  /// @return this string.
  KORUnicodeString& operator+=(const char* utf8) { return Append(utf8); }
  /// @brief Empties the string.
  void Clear() { _Utf8.clear(); }

 private:
  std::size_t ByteOffsetOf(int position) const;
  std::string _Utf8;
};

/// @brief Joins two strings.
/// @param a the first.
/// @param b the second.
/// @return a followed by b.
ExportedByKORPlatform KORUnicodeString operator+(const KORUnicodeString& a, const KORUnicodeString& b);
/// @brief Joins a string and a UTF-8 text.
/// @param a the string.
/// @param b the text; null adds nothing.
/// @return a followed by b.
ExportedByKORPlatform KORUnicodeString operator+(const KORUnicodeString& a, const char* b);
