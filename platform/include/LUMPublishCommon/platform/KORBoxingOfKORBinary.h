#pragma once
#include "KORBinary.h"
#include "KORSmartPtr.h"

/// @file
/// Boxing byte buffers.

/// @brief Boxes a byte buffer (the bytes of a page notification) into a counted object and back.
class ExportedByKORPlatform KORBoxingOfKORBinary {
 public:
  /// @brief Boxes a copy of the bytes.
  /// @param value the bytes.
  /// @return the boxed copy, or null when it could not be allocated.
  static KORBaseUnknown_var Box(const KORBinary& value);
  /// @brief Reads the bytes back.
  /// @param boxed the boxed value.
  /// @param[out] value a copy of the bytes; unchanged on failure.
  /// @retval S_OK `boxed` holds bytes.
  /// @retval E_INVALIDARG it holds something else, or is null.
  static HRESULT Unbox(const KORBaseUnknown_var& boxed, KORBinary& value);
};
