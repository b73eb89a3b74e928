/*
 * Runs submitted work on up to four threads that are started by the first Submit, not at load.
 * Submit queues the work under the mutex and wakes one worker, which takes the oldest item and
 * runs it with the stop flag. Destroying the static pool at exit sets that flag, drops queued work
 * and joins the threads.
 */
#include "host/web/KORAsyncWorkerPool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "host/web/KORHttpSettings.h"
#include "host/web/KORHttpShare.h"

namespace {

constexpr int workerCount = 4;

class Pool {
 public:
  Pool() {
    // Made before the pool, so they outlive its threads.
    KORHttpShare::Handle();
    KORHttpSettings::Current();
  }

  ~Pool() {
    {
      std::lock_guard lock(_Mutex);
      // Set under the mutex so that a worker between testing the condition and going to sleep
      // cannot miss the wake-up.
      _Stopping = true;
      _Queue.clear();
    }
    _Arrived.notify_all();
    for (auto& t : _Threads) t.join();
  }

  bool Submit(KORAsyncWorkerPool::Work work) {
    {
      std::lock_guard lock(_Mutex);
      if (_Stopping) return false;
      if (_Threads.empty()) {
        try {
          for (int i = 0; i < workerCount; ++i) _Threads.emplace_back([this] { Run(); });
        } catch (const std::system_error&) {
          if (_Threads.empty()) return false;  // no worker could be started; fewer will do
        }
      }
      _Queue.push_back(std::move(work));
    }
    _Arrived.notify_one();
    return true;
  }

 private:
  void Run() {
    for (;;) {
      KORAsyncWorkerPool::Work work;
      {
        std::unique_lock lock(_Mutex);
        _Arrived.wait(lock, [this] { return _Stopping.load() || !_Queue.empty(); });
        if (_Stopping) return;
        work = std::move(_Queue.front());
        _Queue.pop_front();
      }
      // Runs without the lock, so a long transfer blocks neither Submit nor the other workers.
      work(_Stopping);
    }
  }

  std::mutex _Mutex;
  std::condition_variable _Arrived;
  std::deque<KORAsyncWorkerPool::Work> _Queue;
  std::vector<std::thread> _Threads;
  std::atomic<bool> _Stopping{false};
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

}  // namespace

bool KORAsyncWorkerPool::Submit(Work work) { return ThePool().Submit(std::move(work)); }
