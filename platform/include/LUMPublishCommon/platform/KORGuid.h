#pragma once
#include <cstdint>
#include <cstring>

// Interface and class identifiers.
struct KORGUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
using IID = KORGUID;
using CLSID = KORGUID;

// Compared as two 64-bit words: interface queries compare identifiers on every call.
inline bool operator==(const KORGUID& a, const KORGUID& b) {
  static_assert(sizeof(KORGUID) == 16);
  std::uint64_t a0, a1, b0, b1;
  std::memcpy(&a0, &a, 8);
  std::memcpy(&a1, reinterpret_cast<const char*>(&a) + 8, 8);
  std::memcpy(&b0, &b, 8);
  std::memcpy(&b1, reinterpret_cast<const char*>(&b) + 8, 8);
  return a0 == b0 && a1 == b1;
}
inline bool operator!=(const KORGUID& a, const KORGUID& b) { return !(a == b); }
