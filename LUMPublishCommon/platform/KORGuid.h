/*
 * Defines the identifier that interfaces and classes are told apart by, a plain value compared
 * byte by byte.
 */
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

// The fields fill 4 + 2 + 2 + 8 = 16 bytes without padding; padding bytes would make memcmp
// unreliable.
inline bool operator==(const KORGUID& a, const KORGUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
inline bool operator!=(const KORGUID& a, const KORGUID& b) { return !(a == b); }
