/*
 * Keeps the faults and the stop flag under one mutex. Waiting releases it, so other threads can
 * set and take faults meanwhile; the flag is never reset, so waits begun after signalStop return
 * at once.
 */
#include "devserver/FaultTable.h"

namespace devserver {

void FaultTable::set(const std::string& path, Fault fault) {
  std::lock_guard lock(_Mutex);
  if (fault.remaining == 0)
    _Faults.erase(path);
  else
    _Faults[path] = std::move(fault);
}

void FaultTable::clear() {
  std::lock_guard lock(_Mutex);
  _Faults.clear();
}

std::optional<Fault> FaultTable::take(const std::string& path) {
  std::lock_guard lock(_Mutex);
  auto it = _Faults.find(path);
  if (it == _Faults.end()) return std::nullopt;
  Fault fault = it->second;
  // Only positive counts run down, so -1 lasts until cleared. The returned copy still holds the
  // count from before this use.
  if (it->second.remaining > 0 && --it->second.remaining == 0) _Faults.erase(it);
  return fault;
}

bool FaultTable::waitFor(std::chrono::milliseconds duration) {
  std::unique_lock lock(_Mutex);
  return !_StopSignal.wait_for(lock, duration, [this] { return _Stopping; });
}

void FaultTable::waitForStop() {
  std::unique_lock lock(_Mutex);
  _StopSignal.wait(lock, [this] { return _Stopping; });
}

void FaultTable::signalStop() {
  {
    std::lock_guard lock(_Mutex);
    _Stopping = true;
  }
  _StopSignal.notify_all();
}

bool FaultTable::stopping() const {
  std::lock_guard lock(_Mutex);
  return _Stopping;
}

}  // namespace devserver
