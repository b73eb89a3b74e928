#pragma once
#include "KORListValKORBaseUnknown_var.h"
#include "KORSmartPtr.h"

/// @file
/// Boxing lists of objects.

/// @brief Boxes a list of object handles (the "SelectionList" header argument) and back.
class ExportedByKORPlatform KORBoxingOfKORListValKORBaseUnknown_var {
 public:
  /// @brief Boxes a copy of the list; its elements gain a reference each.
  /// @param value the list.
  /// @return the boxed copy, or null when it could not be allocated.
  static KORBaseUnknown_var Box(const KORListValKORBaseUnknown_var& value);
  /// @brief Reads the list back.
  /// @param boxed the boxed value.
  /// @param[out] value a copy of the list (each element with a reference of its own); unchanged on
  ///   failure.
  /// @retval S_OK `boxed` holds a list.
  /// @retval E_INVALIDARG it holds something else, or is null.
  static HRESULT Unbox(const KORBaseUnknown_var& boxed, KORListValKORBaseUnknown_var& value);
};
