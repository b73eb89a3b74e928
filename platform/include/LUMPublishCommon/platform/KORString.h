#pragma once
#include <string>

#include "KORPlatformExport.h"

/// @file
/// The host's 8-bit string.

/// @brief The host's 8-bit string, for identifiers: command, state, header, component and dialog
///   names, message catalog names and keys.
class ExportedByKORPlatform KORString {
 public:
  /// @brief The empty string.
  KORString() = default;
  /// @brief A copy of a zero-terminated text.
  /// @param text the text; null gives the empty string.
  KORString(const char* text) : _Text(text ? text : "") {}
  /// @brief A copy of a standard string.
  /// @param text the text.
  KORString(const std::string& text) : _Text(text) {}

  /// @brief The text, zero-terminated.
  /// @return the text, valid until the string changes or goes.
  const char* CastToCharPtr() const { return _Text.c_str(); }
  /// @brief The length.
  /// @return the number of bytes.
  int GetLengthInChar() const { return static_cast<int>(_Text.size()); }
  /// @brief Whether the string is empty.
  /// @return true for the empty string.
  bool IsEmpty() const { return _Text.empty(); }
  /// @brief The text as a standard string.
  /// @return the text, valid until the string changes or goes.
  const std::string& Str() const { return _Text; }

  /// @brief Byte-wise equality.
  /// @param other the string compared.
  /// @return true when both hold the same bytes.
  bool operator==(const KORString& other) const { return _Text == other._Text; }
  /// @brief Byte-wise difference.
  /// @param other the string compared.
  /// @return true when the bytes differ.
  bool operator!=(const KORString& other) const { return _Text != other._Text; }
  /// @brief Byte-wise order, for sorted containers.
  /// @param other the string compared.
  /// @return true when this string sorts first.
  bool operator<(const KORString& other) const { return _Text < other._Text; }
  /// @brief Appends another string.
  /// @param other the string appended.
  /// @return this string.
  KORString& operator+=(const KORString& other) {
    _Text += other._Text;
    return *this;
  }

 private:
  std::string _Text;
};
