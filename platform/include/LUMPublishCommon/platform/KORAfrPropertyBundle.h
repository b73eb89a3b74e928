#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"
#include "KORString.h"

/// @file
/// Properties given to components.

/// @brief A set of named text properties given to a component when it is created (the "Command" of a command starter).
class ExportedByKORPlatform KORAfrPropertyBundle {
 public:
  /// @brief An empty set.
  KORAfrPropertyBundle();
  /// @brief A copy.
  /// @param other the set copied.
  KORAfrPropertyBundle(const KORAfrPropertyBundle& other);
  /// @brief Takes a copy.
  /// @param other the set copied.
  /// @return this set.
  KORAfrPropertyBundle& operator=(const KORAfrPropertyBundle& other);
  /// @brief Frees the set.
  ~KORAfrPropertyBundle();

  /// @brief Sets or replaces a property.
  /// @param name its name.
  /// @param value its value.
  void PutKORString(const KORString& name, const KORString& value);
  /// @brief A property's value.
  /// @param name its name.
  /// @param[out] value the value; unchanged when it is not set.
  /// @retval S_OK set.
  /// @retval E_FAIL not set.
  HRESULT GetKORString(const KORString& name, KORString& value) const;
  /// @brief The number of properties.
  /// @return it.
  int Size() const;

 private:
  struct Impl;
  Impl* _Impl;
};
