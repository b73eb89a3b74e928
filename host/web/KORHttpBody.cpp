/*
 * Grows, fills and hands over one heap buffer that ends in a zero byte. Append gets its room from
 * Reserve; moving from the object, Clear and Release leave it with a null pointer and both counts
 * at zero, ready to be filled again. The capacity leaves out the zero byte, which Reserve adds to
 * the allocation.
 */
#include "host/web/KORHttpBody.h"

#include <cstring>
#include <new>
#include <utility>

KORHttpBody::KORHttpBody(KORHttpBody&& other) noexcept
    : _Data(std::exchange(other._Data, nullptr)),
      _Size(std::exchange(other._Size, 0)),
      _Capacity(std::exchange(other._Capacity, 0)) {}

KORHttpBody& KORHttpBody::operator=(KORHttpBody&& other) noexcept {
  if (this != &other) {
    Clear();
    _Data = std::exchange(other._Data, nullptr);
    _Size = std::exchange(other._Size, 0);
    _Capacity = std::exchange(other._Capacity, 0);
  }
  return *this;
}

KORHttpBody::~KORHttpBody() { Clear(); }

bool KORHttpBody::Reserve(std::size_t size) {
  if (size <= _Capacity && _Data) return true;
  // The largest size_t would wrap to a request for zero bytes.
  if (size + 1 == 0) return false;
  char* grown = static_cast<char*>(::operator new(size + 1, std::nothrow));
  if (!grown) return false;
  if (_Size) std::memcpy(grown, _Data, _Size);
  grown[_Size] = '\0';
  ::operator delete(_Data);
  _Data = grown;
  _Capacity = size;
  return true;
}

bool KORHttpBody::Append(const char* bytes, std::size_t count) {
  if (count == 0) return true;
  if (_Size + count > _Capacity) {
    // Doubling keeps repeated appends cheap. A full 4096-byte buffer given 10000 more bytes would
    // double to 8192, which is too little, so it takes 14096.
    std::size_t want = _Capacity < 4096 ? 4096 : _Capacity * 2;
    if (want < _Size + count) want = _Size + count;
    if (!Reserve(want)) return false;
  }
  std::memcpy(_Data + _Size, bytes, count);
  _Size += count;
  _Data[_Size] = '\0';
  return true;
}

void KORHttpBody::Clear() {
  ::operator delete(_Data);
  _Data = nullptr;
  _Size = _Capacity = 0;
}

char* KORHttpBody::Release() {
  // Storage reserved but never filled is freed here, as a caller who gets null could not free it.
  char* out = _Size ? _Data : nullptr;
  if (!out) ::operator delete(_Data);
  _Data = nullptr;
  _Size = _Capacity = 0;
  return out;
}
