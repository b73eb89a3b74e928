#pragma once
#include <vector>

#include "KORPlatformExport.h"

// A byte buffer, as carried by boxed values (page notifications).
class ExportedByKORPlatform KORBinary {
 public:
  KORBinary() = default;
  KORBinary(const unsigned char* bytes, int length);

  // The bytes (null when there are none) and their count.
  const unsigned char* getArray() const { return _Bytes.empty() ? nullptr : _Bytes.data(); }
  int getLength() const { return static_cast<int>(_Bytes.size()); }

 private:
  std::vector<unsigned char> _Bytes;
};
