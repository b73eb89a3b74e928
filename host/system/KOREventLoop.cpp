#include "host/system/KOREventLoop.h"

#include <algorithm>

KOREventLoop& KOREventLoop::Main() {
  static KOREventLoop* loop = new KOREventLoop;
  return *loop;
}

void KOREventLoop::Post(std::function<void()> work) {
  if (!work) return;
  {
    std::lock_guard lock(_Mutex);
    _Queue.push_back(Entry{_NextSequence++, std::move(work)});
  }
  _Posted.notify_all();
}

void KOREventLoop::Wake() {
  {
    std::lock_guard lock(_Mutex);
    ++_WakeCount;
  }
  _Posted.notify_all();
}

void KOREventLoop::BindToCurrentThread() {
  std::lock_guard lock(_Mutex);
  _Bound = true;
  _Thread = std::this_thread::get_id();
}

bool KOREventLoop::IsLoopThread() const {
  std::lock_guard lock(_Mutex);
  return _Bound && _Thread == std::this_thread::get_id();
}

std::size_t KOREventLoop::PendingCount() const {
  std::lock_guard lock(_Mutex);
  return _Queue.size();
}

bool KOREventLoop::AcceptPumpFromThisThread() {
  std::lock_guard lock(_Mutex);
  if (!_Bound) {
    _Bound = true;
    _Thread = std::this_thread::get_id();
  }
  return _Thread == std::this_thread::get_id();
}

std::size_t KOREventLoop::RunPending() {
  if (!AcceptPumpFromThisThread()) return 0;
  std::uint64_t last;
  {
    std::lock_guard lock(_Mutex);
    last = _NextSequence - 1;
  }
  std::size_t ran = 0;
  for (;;) {
    std::function<void()> work;
    {
      // One entry at a time, so a nested pump takes the next one and the order holds.
      std::lock_guard lock(_Mutex);
      if (_Queue.empty() || _Queue.front().sequence > last) break;
      work = std::move(_Queue.front().work);
      _Queue.pop_front();
    }
    try {
      work();
    } catch (...) {
      // Posted work answers its errors itself; one that escapes must not stop the loop.
    }
    ++ran;
  }
  return ran;
}

bool KOREventLoop::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  constexpr std::chrono::milliseconds recheck{20};
  if (!AcceptPumpFromThisThread()) return done && done();
  const auto deadline = Clock::now() + std::max(limit, std::chrono::milliseconds{0});
  for (;;) {
    RunPending();
    if (done && done()) return true;
    const auto now = Clock::now();
    if (now >= deadline) return false;
    std::unique_lock lock(_Mutex);
    const std::uint64_t wakes = _WakeCount;
    _Posted.wait_until(lock, std::min(deadline, now + recheck),
                       [&] { return !_Queue.empty() || _WakeCount != wakes; });
  }
}
