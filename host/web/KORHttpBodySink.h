#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

#include "host/web/KORHttpBody.h"

// Receives a response body up to a limit. A body of announced size goes straight into one buffer
// of that size; one of unknown size goes into chunks that are joined at the end, freeing each as
// it is copied, so the peak stays near the body's size instead of the two to three times that a
// doubling buffer costs. A discarding sink counts the bytes and keeps none.
class ExportedByKORPlatform KORHttpBodySink {
 public:
  enum class Result { Ok, TooLarge, OutOfMemory };

  KORHttpBodySink(std::uint64_t maxBytes, bool keep) : _MaxBytes(maxBytes), _Keep(keep) {}

  // The Content-Length of the response; TooLarge beyond the limit.
  Result Expect(std::uint64_t length);
  Result Append(const char* bytes, std::size_t count);
  std::uint64_t Size() const { return _Size; }
  // Frees what was received (a new response of the chain, a failed transfer).
  void Clear();
  // The body in one buffer; false when no memory is obtained (the sink is then empty).
  bool TakeInto(KORHttpBody& body);

 private:
  std::uint64_t _MaxBytes;
  bool _Keep;
  std::uint64_t _Size = 0;
  std::vector<KORHttpBody> _Chunks;
  std::vector<std::size_t> _Capacities;
};
