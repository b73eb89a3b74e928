#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "KORPlatformExport.h"

/// @file
/// Task identifiers.

/// @brief A 16-byte identifier, such as that of an asynchronous task.
class ExportedByKORPlatform KORUuid {
 public:
  /// @brief The null identifier.
  KORUuid() = default;  // null
  /// @brief An identifier from its text.
  /// @param text the 8-4-4-4-12 hexadecimal form; null, or a text of another form, gives the null
  ///   identifier.
  KORUuid(const char* text);
  /// @brief Takes the value of a text, as the constructor does.
  /// @param text the 8-4-4-4-12 hexadecimal form; null or another form gives the null identifier.
  /// @return this identifier.
  KORUuid& operator=(const char* text);
  /// @brief A new random identifier (version 4). Any thread.
  /// @return it; never the null identifier.
  static KORUuid Generate();

  /// @brief Whether this is the null identifier.
  /// @return true when all bytes are zero.
  bool IsNull() const;
  /// @brief The text form.
  /// @return 36 characters in the 8-4-4-4-12 form, in lower case.
  std::string ToString() const;
  /// @brief Equality.
  /// @param other the identifier compared.
  /// @return true when all bytes are equal.
  bool operator==(const KORUuid& other) const { return _Bytes == other._Bytes; }
  /// @brief Difference.
  /// @param other the identifier compared.
  /// @return true when a byte differs.
  bool operator!=(const KORUuid& other) const { return _Bytes != other._Bytes; }

 private:
  std::array<std::uint8_t, 16> _Bytes{};
};
