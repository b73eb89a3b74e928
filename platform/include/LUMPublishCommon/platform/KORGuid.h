#pragma once
#include <cstdint>
#include <cstring>

/// @file
/// Interface and class identifiers.

/// @brief A 128-bit identifier of an interface or a class, such as
///   {7AD7898B-B6D3-4A41-9FCE-E7F6F25BF93D}.
struct KORGUID {
  std::uint32_t Data1;    ///< the first 8 hexadecimal digits
  std::uint16_t Data2;    ///< the next 4
  std::uint16_t Data3;    ///< the next 4
  std::uint8_t Data4[8];  ///< the last 16, two per byte
};
/// An interface identifier.
using IID = KORGUID;
/// A class identifier.
using CLSID = KORGUID;

/// @brief Equality of identifiers, compared as two 64-bit words: interface queries compare
///   identifiers on every call.
/// @param a one identifier.
/// @param b the other.
/// @return true when all 16 bytes are equal.
inline bool operator==(const KORGUID& a, const KORGUID& b) {
  static_assert(sizeof(KORGUID) == 16);
  std::uint64_t a0, a1, b0, b1;
  std::memcpy(&a0, &a, 8);
  std::memcpy(&a1, reinterpret_cast<const char*>(&a) + 8, 8);
  std::memcpy(&b0, &b, 8);
  std::memcpy(&b1, reinterpret_cast<const char*>(&b) + 8, 8);
  return a0 == b0 && a1 == b1;
}
/// @brief Difference of identifiers.
/// @param a one identifier.
/// @param b the other.
/// @return true when a byte differs.
inline bool operator!=(const KORGUID& a, const KORGUID& b) { return !(a == b); }
