#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

// The host's event loop. Worker threads post work (completion notices, panel events, delayed
// destructions); it runs on the thread that pumps the loop, the interactive thread. korhost pumps
// it with RunUntil; tests pump it explicitly. A long synchronous transfer pumps it as well, so
// notices and panel events keep arriving while the interactive thread waits for the network.
//
// The first thread that pumps a loop becomes its thread; pumping from any other thread runs
// nothing, so posted work never runs anywhere else.
class ExportedByKORPlatform KOREventLoop {
 public:
  // The loop of the interactive thread. Never destroyed: workers may post until the very end.
  static KOREventLoop& Main();

  KOREventLoop() = default;
  KOREventLoop(const KOREventLoop&) = delete;
  KOREventLoop& operator=(const KOREventLoop&) = delete;

  // Thread-safe. The work runs later, on the loop's thread, in the order posted.
  void Post(std::function<void()> work);

  // Runs the work posted before this call (work it posts waits for the next pump), in order, and
  // answers how much ran. Nested pumping (from work that pumps again) keeps the order.
  std::size_t RunPending();

  // The call that pumps the loop: runs posted work as it arrives until `done` holds or `limit`
  // has passed, and answers whether `done` held. Sleeps on a condition variable between posts;
  // `done` is re-checked after every post, after Wake() and at least every 20 ms for conditions
  // that other threads change without posting.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

  // Wakes a RunUntil waiting for a condition that another thread just changed.
  void Wake();

  // Makes the calling thread the loop's thread (korhost does this at start-up).
  void BindToCurrentThread();
  // True on the loop's thread.
  bool IsLoopThread() const;
  std::size_t PendingCount() const;

 private:
  struct Entry {
    std::uint64_t sequence;
    std::function<void()> work;
  };
  bool AcceptPumpFromThisThread();

  mutable std::mutex _Mutex;
  std::condition_variable _Posted;
  std::deque<Entry> _Queue;
  std::uint64_t _NextSequence = 1;
  std::uint64_t _WakeCount = 0;
  bool _Bound = false;
  std::thread::id _Thread;
};
