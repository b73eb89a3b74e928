#pragma once
#include <vector>

#include "KORPlatformExport.h"

/// @file
/// Byte buffers of boxed values.

/// @brief A byte buffer, as carried by boxed values (page notifications). It owns a copy of its bytes.
class ExportedByKORPlatform KORBinary {
 public:
  /// @brief No bytes.
  KORBinary() = default;
  /// @brief A copy of `length` bytes.
  /// @param bytes the bytes; may be null when `length` is 0.
  /// @param length their count; 0 or less gives no bytes.
  KORBinary(const unsigned char* bytes, int length);

  /// @brief The bytes.
  /// @return them, valid as long as the buffer; null when there are none.
  const unsigned char* getArray() const { return _Bytes.empty() ? nullptr : _Bytes.data(); }
  /// @brief The byte count.
  /// @return it.
  int getLength() const { return static_cast<int>(_Bytes.size()); }

 private:
  std::vector<unsigned char> _Bytes;
};
