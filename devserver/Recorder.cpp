/*
 * Keeps a bounded queue of requests whose bodies may still grow while it is read; one mutex guards
 * both. begin() hands out the entry that appendBody() later extends.
 */
#include "devserver/Recorder.h"

#include <algorithm>

namespace devserver {

Recorder::Recorder(size_t bodyLimit, size_t maxRequests)
    : _BodyLimit(bodyLimit), _MaxRequests(std::max<size_t>(1, maxRequests)) {}

std::shared_ptr<RecordedRequest> Recorder::begin(RecordedRequest head, uint64_t expectedBody) {
  auto entry = std::make_shared<RecordedRequest>(std::move(head));
  // The announced size may be huge, so the reservation stops at the recording limit.
  entry->body.reserve(static_cast<size_t>(std::min<uint64_t>(expectedBody, _BodyLimit)));
  std::lock_guard lock(_Mutex);
  _Entries.push_back(entry);
  while (_Entries.size() > _MaxRequests) _Entries.pop_front();
  // The shared pointer keeps an entry usable after it has been dropped from the queue or cleared.
  return entry;
}

void Recorder::appendBody(RecordedRequest& entry, const char* data, size_t size) {
  std::lock_guard lock(_Mutex);
  // With a limit of 10 and 8 bytes stored, a chunk of 5 adds 2 bytes to body but 5 to bodySize.
  if (entry.body.size() < _BodyLimit)
    entry.body.append(data, std::min(size, _BodyLimit - entry.body.size()));
  entry.bodySize += size;
}

std::vector<RecordedRequest> Recorder::all() const {
  std::lock_guard lock(_Mutex);
  std::vector<RecordedRequest> copy;
  copy.reserve(_Entries.size());
  for (const auto& e : _Entries) copy.push_back(*e);
  return copy;
}

size_t Recorder::count(const std::string& path) const {
  std::lock_guard lock(_Mutex);
  return static_cast<size_t>(std::count_if(_Entries.begin(), _Entries.end(),
                                           [&](const auto& e) { return e->path == path; }));
}

void Recorder::clear() {
  std::lock_guard lock(_Mutex);
  _Entries.clear();
}

}  // namespace devserver
