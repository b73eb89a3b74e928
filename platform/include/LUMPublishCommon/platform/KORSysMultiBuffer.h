#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "KORPlatformExport.h"
#include "KORResult.h"

/// @file
/// Response bodies of the asynchronous services.

/// @brief A response body handed out by the asynchronous services. The receiver owns it and deletes it.
class ExportedByKORPlatform KORSysMultiBuffer {
 public:
  /// @brief A buffer holding these bytes.
  /// @param bytes the body.
  explicit KORSysMultiBuffer(std::string bytes) : _Bytes(std::move(bytes)) {}
  /// @brief The body's size.
  /// @return its byte count.
  std::uint64_t GetTotalSize() const { return _Bytes.size(); }
  /// @brief Copies part of the body.
  /// @param offset the first byte.
  /// @param[out] destination room for `count` bytes.
  /// @param count how many.
  /// @retval S_OK copied.
  /// @retval E_INVALIDARG the range lies outside the buffer (or `destination` is null with a count).
  HRESULT CopyTo(std::uint64_t offset, void* destination, std::uint64_t count) const;

 private:
  std::string _Bytes;
};
