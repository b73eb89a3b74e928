#pragma once
#include <string>

#include "KORPlatformExport.h"

// The host's 8-bit string, for identifiers: command, state, header, component and dialog names,
// message catalog names and keys.
class ExportedByKORPlatform KORString {
 public:
  KORString() = default;
  KORString(const char* text) : _Text(text ? text : "") {}
  KORString(const std::string& text) : _Text(text) {}

  const char* CastToCharPtr() const { return _Text.c_str(); }
  int GetLengthInChar() const { return static_cast<int>(_Text.size()); }
  bool IsEmpty() const { return _Text.empty(); }
  const std::string& Str() const { return _Text; }

  bool operator==(const KORString& other) const { return _Text == other._Text; }
  bool operator!=(const KORString& other) const { return _Text != other._Text; }
  bool operator<(const KORString& other) const { return _Text < other._Text; }
  KORString& operator+=(const KORString& other) {
    _Text += other._Text;
    return *this;
  }

 private:
  std::string _Text;
};
