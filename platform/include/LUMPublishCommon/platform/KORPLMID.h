#pragma once
#include "KORPlatformExport.h"
#include "KORString.h"

// Identifier of a stored product-data object. The null identifier is empty.
class ExportedByKORPlatform KORPLMID {
 public:
  KORPLMID() = default;
  explicit KORPLMID(const KORString& text) : _Text(text) {}

  bool IsNull() const { return _Text.IsEmpty(); }
  const KORString& GetText() const { return _Text; }
  bool operator==(const KORPLMID& other) const { return _Text == other._Text; }
  bool operator!=(const KORPLMID& other) const { return _Text != other._Text; }

 private:
  KORString _Text;
};
