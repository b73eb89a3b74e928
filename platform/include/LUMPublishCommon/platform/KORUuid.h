#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "KORPlatformExport.h"

// A 16-byte identifier. Built from a null text it is the null identifier; built from a text in
// the 8-4-4-4-12 hexadecimal form it holds that value.
class ExportedByKORPlatform KORUuid {
 public:
  KORUuid() = default;  // null
  KORUuid(const char* text);
  KORUuid& operator=(const char* text);
  static KORUuid Generate();

  bool IsNull() const;
  std::string ToString() const;
  bool operator==(const KORUuid& other) const { return _Bytes == other._Bytes; }
  bool operator!=(const KORUuid& other) const { return _Bytes != other._Bytes; }

 private:
  std::array<std::uint8_t, 16> _Bytes{};
};
