/*
 * Collects body bytes in a list of chunks, with their capacities in a parallel list, and turns
 * them into one buffer at the end. Expect can put a chunk of the full announced size in place
 * before the first byte; Append fills the last chunk and adds another when it is full. TakeInto
 * moves a lone chunk out or joins several, and leaves the sink empty.
 */
#include "host/web/KORHttpBodySink.h"

#include <algorithm>

namespace {

constexpr std::size_t firstChunk = 64u << 10;
// Chunks this large come straight from the system and go back to it when freed.
constexpr std::size_t largestChunk = 64u << 20;

}  // namespace

KORHttpBodySink::Result KORHttpBodySink::Expect(std::uint64_t length) {
  if (length > _MaxBytes) return Result::TooLarge;
  if (!_Keep || length == 0 || _Size != 0 || !_Chunks.empty()) return Result::Ok;
  KORHttpBody chunk;
  if (!chunk.Reserve(static_cast<std::size_t>(length))) return Result::OutOfMemory;
  _Chunks.push_back(std::move(chunk));
  _Capacities.push_back(static_cast<std::size_t>(length));
  return Result::Ok;
}

KORHttpBodySink::Result KORHttpBodySink::Append(const char* bytes, std::size_t count) {
  // The size never exceeds the limit, so this subtraction cannot wrap, while adding count to the
  // size could.
  if (count > _MaxBytes - _Size) return Result::TooLarge;
  if (!_Keep) {
    _Size += count;
    return Result::Ok;
  }
  while (count > 0) {
    if (_Chunks.empty() || _Chunks.back().Size() == _Capacities.back()) {
      const std::size_t previous = _Capacities.empty() ? 0 : _Capacities.back();
      std::size_t capacity = std::clamp(previous * 2, firstChunk, largestChunk);
      // The first chunk holds 64 KiB and later ones double up to 64 MiB, but under a limit of 100
      // KiB the second gets only 36 KiB. At least one byte of room is left here, as count passed
      // the check above, so the loop advances.
      capacity = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, _MaxBytes - _Size));
      KORHttpBody chunk;
      if (!chunk.Reserve(capacity)) {
        Clear();
        return Result::OutOfMemory;
      }
      _Chunks.push_back(std::move(chunk));
      _Capacities.push_back(capacity);
    }
    KORHttpBody& chunk = _Chunks.back();
    const std::size_t n = std::min(count, _Capacities.back() - chunk.Size());
    chunk.Append(bytes, n);  // within the reserved capacity: no allocation
    _Size += n;
    bytes += n;
    count -= n;
  }
  return Result::Ok;
}

void KORHttpBodySink::Clear() {
  _Chunks.clear();
  _Capacities.clear();
  _Size = 0;
}

bool KORHttpBodySink::TakeInto(KORHttpBody& body) {
  body.Clear();
  if (_Chunks.size() == 1) {
    body = std::move(_Chunks.front());
    Clear();
    return true;
  }
  if (_Chunks.empty()) {
    Clear();
    return true;
  }
  if (!body.Reserve(static_cast<std::size_t>(_Size))) {
    Clear();
    return false;
  }
  for (KORHttpBody& chunk : _Chunks) {
    body.Append(chunk.Data(), chunk.Size());
    chunk.Clear();
  }
  Clear();
  return true;
}
