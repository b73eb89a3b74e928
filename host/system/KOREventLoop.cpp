/*
 * Posting appends to one mutex-guarded deque under rising sequence numbers; the pumping thread
 * takes entries out one at a time and runs them with the mutex released, so work may itself post
 * or pump. RunUntil alternates such passes with waits on the condition variable that Enqueue and
 * Wake notify. The depth counter, raised by NestedTurn and around running work, decides which
 * entries a pass may take.
 */
#include "host/system/KOREventLoop.h"

#include <algorithm>

KOREventLoop& KOREventLoop::Main() {
  static KOREventLoop* loop = new KOREventLoop;
  return *loop;
}

void KOREventLoop::Enqueue(std::function<void()> work, bool hostWork) {
  if (!work) return;
  {
    std::lock_guard lock(_Mutex);
    _Queue.push_back(Entry{_NextSequence++, hostWork, std::move(work)});
  }
  _Posted.notify_all();
}

void KOREventLoop::Post(std::function<void()> work) { Enqueue(std::move(work), false); }

void KOREventLoop::PostHostWork(std::function<void()> work) { Enqueue(std::move(work), true); }

// Off the loop's thread _Loop stays null, so the destructor leaves the unlocked _Depth alone too.
KOREventLoop::NestedTurn::NestedTurn(KOREventLoop& loop) : _Loop(loop.IsLoopThread() ? &loop : nullptr) {
  if (_Loop) ++_Loop->_Depth;
}

KOREventLoop::NestedTurn::~NestedTurn() {
  if (_Loop) --_Loop->_Depth;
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

int KOREventLoop::NestingDepth() const { return IsLoopThread() ? _Depth : 0; }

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

bool KOREventLoop::TakeRunnable(std::uint64_t last, std::function<void()>& work) {
  std::lock_guard lock(_Mutex);
  const bool nested = _Depth > 0;
  // Sequences rise along the deque, so the scan can end at the first entry past `last`.
  for (auto it = _Queue.begin(); it != _Queue.end() && it->sequence <= last; ++it) {
    if (nested && !it->hostWork) continue;  // module work waits for the base level
    work = std::move(it->work);
    _Queue.erase(it);
    return true;
  }
  return false;
}

// The caller holds _Mutex. In a nested turn a queue of module work alone answers false, so
// RunUntil sleeps instead of spinning on entries it may not take.
bool KOREventLoop::HasRunnableLocked() const {
  if (_Depth == 0) return !_Queue.empty();
  return std::any_of(_Queue.begin(), _Queue.end(), [](const Entry& e) { return e.hostWork; });
}

std::size_t KOREventLoop::RunPending() { return RunPending(std::chrono::steady_clock::time_point::max()); }

std::size_t KOREventLoop::RunPending(std::chrono::steady_clock::time_point until) {
  if (!AcceptPumpFromThisThread()) return 0;
  std::uint64_t last;
  {
    std::lock_guard lock(_Mutex);
    // With _NextSequence at 8, `last` is 7: work posted during this pass gets 8 or more and is
    // left for the next.
    last = _NextSequence - 1;
  }
  std::size_t ran = 0;
  std::function<void()> work;
  // One entry at a time, so the order holds whatever the work does.
  while (TakeRunnable(last, work)) {
    ++_Depth;
    try {
      work();
    } catch (...) {
      // Posted work answers its errors itself; one that escapes must not stop the loop.
    }
    --_Depth;
    // Destroys the callable and its captures now, outside the mutex.
    work = nullptr;
    ++ran;
    // Checked after the entry has run, so even a limit of zero lets one runnable entry through.
    if (until != std::chrono::steady_clock::time_point::max() && std::chrono::steady_clock::now() >= until) break;
  }
  return ran;
}

bool KOREventLoop::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  constexpr std::chrono::milliseconds recheck{20};
  if (!AcceptPumpFromThisThread()) return done && done();
  const auto deadline = Clock::now() + std::max(limit, std::chrono::milliseconds{0});
  for (;;) {
    // Counted before `done` is asked: a wake between the answer and the wait ends the wait.
    std::uint64_t wakes;
    {
      std::lock_guard lock(_Mutex);
      wakes = _WakeCount;
    }
    RunPending(deadline);
    if (done && done()) return true;
    const auto now = Clock::now();
    if (now >= deadline) return false;
    std::unique_lock lock(_Mutex);
    // With 50 ms left the wait lasts at most 20 ms; with 5 ms left, at most 5.
    _Posted.wait_until(lock, std::min(deadline, now + recheck),
                       [&] { return HasRunnableLocked() || _WakeCount != wakes; });
  }
}
