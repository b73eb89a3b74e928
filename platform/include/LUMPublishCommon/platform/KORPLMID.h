#pragma once
#include "KORPlatformExport.h"
#include "KORString.h"

/// @file
/// Identifiers of stored product-data objects.

/// @brief The identifier of a stored product-data object. The null identifier is empty.
class ExportedByKORPlatform KORPLMID {
 public:
  /// @brief The null identifier.
  KORPLMID() = default;
  /// @brief An identifier from its text.
  /// @param text the text.
  explicit KORPLMID(const KORString& text) : _Text(text) {}

  /// @brief Whether this is the null identifier.
  /// @return true when empty.
  bool IsNull() const { return _Text.IsEmpty(); }
  /// @brief The text.
  /// @return it.
  const KORString& GetText() const { return _Text; }
  /// @brief Equality.
  /// @param other the identifier compared.
  /// @return true when equal.
  bool operator==(const KORPLMID& other) const { return _Text == other._Text; }
  /// @brief Difference.
  /// @param other the identifier compared.
  /// @return true when they differ.
  bool operator!=(const KORPLMID& other) const { return _Text != other._Text; }

 private:
  KORString _Text;
};
