#pragma once
#include <atomic>
#include <functional>

// The worker threads of the asynchronous services. Work gets a flag that turns true when the
// process ends; transfers watch it, so the pool joins its threads at exit without hanging.
namespace KORAsyncWorkerPool {

using Work = std::function<void(const std::atomic<bool>& stopping)>;
// False when the pool no longer takes work (the process is ending).
bool Submit(Work work);

}  // namespace KORAsyncWorkerPool
