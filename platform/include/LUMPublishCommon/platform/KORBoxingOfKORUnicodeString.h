#pragma once
#include "KORSmartPtr.h"
#include "KORUnicodeString.h"

/// @file
/// Boxing texts.

/// @brief Boxes a text into a reference-counted object (property values, header arguments) and back.
class ExportedByKORPlatform KORBoxingOfKORUnicodeString {
 public:
  /// @brief Boxes a copy of the text.
  /// @param value the text.
  /// @return the boxed copy, or null when it could not be allocated.
  static KORBaseUnknown_var Box(const KORUnicodeString& value);
  /// @brief Reads the text back.
  /// @param boxed the boxed value.
  /// @param[out] value the text; unchanged on failure.
  /// @retval S_OK `boxed` holds a text.
  /// @retval E_INVALIDARG it holds something else, or is null.
  static HRESULT Unbox(const KORBaseUnknown_var& boxed, KORUnicodeString& value);
};
