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
// it with RunUntil; tests pump it explicitly.
//
// Nesting. A long synchronous transfer or a modal dialog keeps the loop turning so the host stays
// responsive, but such a turn is nested: the module's call is still on the stack. A nested turn
// runs only the host's own work (PostHostWork: journal entries, progress, reading the browser's
// pipe); module work (Post: task notices, panel events, delayed destructions) stays queued, in
// order, until control is back at the base level. A pump made while posted work runs is nested as
// well, so no posted work ever runs inside other posted work. Deferred deletion in established GUI
// toolkits follows the same rule.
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

  // Thread-safe. Module-level work: runs later, on the loop's thread, at the base level only, in
  // the order posted.
  void Post(std::function<void()> work);
  // Thread-safe. The host's own work: runs at the next turn, nested or not, in the order posted.
  void PostHostWork(std::function<void()> work);

  // Marks a nested turn for as long as it lives (a synchronous transfer, a modal dialog). Only
  // on the loop's thread; elsewhere it has no effect.
  class ExportedByKORPlatform NestedTurn {
   public:
    explicit NestedTurn(KOREventLoop& loop);
    ~NestedTurn();
    NestedTurn(const NestedTurn&) = delete;
    NestedTurn& operator=(const NestedTurn&) = delete;

   private:
    KOREventLoop* _Loop;
  };

  // Runs the work posted before this call that this level may run (work it posts waits for the
  // next pump), in order, and answers how much ran. With `until`, it stops taking work once
  // that time has come, so a flood of posts cannot hold the pump past its limit; what is left
  // runs at the next pump, in the same order.
  std::size_t RunPending();
  std::size_t RunPending(std::chrono::steady_clock::time_point until);

  // The call that pumps the loop: runs posted work as it arrives until `done` holds or `limit`
  // has passed (however much work keeps coming), and answers whether `done` held. Sleeps on a condition variable between posts;
  // `done` is re-checked after every post, after Wake() and at least every 20 ms for conditions
  // that other threads change without posting.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

  // Wakes a RunUntil waiting for a condition that another thread just changed.
  void Wake();

  // Makes the calling thread the loop's thread (korhost does this at start-up).
  void BindToCurrentThread();
  // True on the loop's thread.
  bool IsLoopThread() const;
  // 0 at the base level; counts the nested turns and the posted work running on the loop's thread.
  int NestingDepth() const;
  std::size_t PendingCount() const;

 private:
  struct Entry {
    std::uint64_t sequence;
    bool hostWork;
    std::function<void()> work;
  };
  void Enqueue(std::function<void()> work, bool hostWork);
  bool AcceptPumpFromThisThread();
  // Takes the first entry up to `last` that may run now; false when there is none.
  bool TakeRunnable(std::uint64_t last, std::function<void()>& work);
  bool HasRunnableLocked() const;

  mutable std::mutex _Mutex;
  std::condition_variable _Posted;
  std::deque<Entry> _Queue;
  std::uint64_t _NextSequence = 1;
  std::uint64_t _WakeCount = 0;
  bool _Bound = false;
  std::thread::id _Thread;
  int _Depth = 0;  // touched on the loop's thread only
};
