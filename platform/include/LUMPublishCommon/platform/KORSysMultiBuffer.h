#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "KORPlatformExport.h"
#include "KORResult.h"

// A response body handed out by the asynchronous services. The receiver owns it and deletes it.
class ExportedByKORPlatform KORSysMultiBuffer {
 public:
  explicit KORSysMultiBuffer(std::string bytes) : _Bytes(std::move(bytes)) {}
  std::uint64_t GetTotalSize() const { return _Bytes.size(); }
  // Copies `count` bytes from `offset`; E_INVALIDARG when the range is outside the buffer.
  HRESULT CopyTo(std::uint64_t offset, void* destination, std::uint64_t count) const;

 private:
  std::string _Bytes;
};
