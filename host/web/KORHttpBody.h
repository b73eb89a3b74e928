#pragma once
#include <cstddef>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

// A response body in raw operator-new storage with a zero byte after it, the form in which the
// HTTP client hands bodies to its callers (who free them with operator delete).
class ExportedByKORPlatform KORHttpBody {
 public:
  KORHttpBody() = default;
  KORHttpBody(const KORHttpBody&) = delete;
  KORHttpBody& operator=(const KORHttpBody&) = delete;
  KORHttpBody(KORHttpBody&& other) noexcept;
  KORHttpBody& operator=(KORHttpBody&& other) noexcept;
  ~KORHttpBody();

  // False when no memory is obtained.
  bool Reserve(std::size_t size);
  bool Append(const char* bytes, std::size_t count);
  void Clear();
  const char* Data() const { return _Data ? _Data : ""; }
  std::size_t Size() const { return _Size; }
  // Hands the storage to the caller (null when empty) and empties the body.
  char* Release();

 private:
  char* _Data = nullptr;
  std::size_t _Size = 0;
  std::size_t _Capacity = 0;  // without the zero byte
};
