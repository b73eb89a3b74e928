#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devserver/RecordedRequest.h"

namespace devserver {

// Every request of both roles in arrival order. A request is entered when its head has arrived;
// its body grows as it is read. Thread-safe.
class Recorder {
 public:
  Recorder(size_t bodyLimit, size_t maxRequests);

  // Enters a request whose head has arrived; the expected body size lets its buffer be sized once.
  std::shared_ptr<RecordedRequest> begin(RecordedRequest head, uint64_t expectedBody = 0);
  void appendBody(RecordedRequest& entry, const char* data, size_t size);

  std::vector<RecordedRequest> all() const;
  size_t count(const std::string& path) const;
  void clear();

 private:
  const size_t _BodyLimit;
  const size_t _MaxRequests;
  mutable std::mutex _Mutex;
  std::deque<std::shared_ptr<RecordedRequest>> _Entries;
};

}  // namespace devserver
