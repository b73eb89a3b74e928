/*
 * Hands out job indices from one shared atomic counter to the helper threads and the caller, then
 * joins the helpers.
 */
#include "host/system/KORParallelFor.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

unsigned KORMachineThreads() { return std::max(1u, std::thread::hardware_concurrency()); }

void KORParallelFor(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work) {
  std::atomic<std::size_t> next{0};
  const auto run = [&] {
    for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) work(i);
  };
  // The caller takes a share, hence one less: 3 jobs with 8 threads need 2 helpers, and 0 jobs
  // need none, without wrapping below zero.
  const std::size_t helpers = std::min<std::size_t>(count, std::max(1u, threads)) - (count ? 1 : 0);
  std::vector<std::thread> started;
  started.reserve(helpers);
  for (std::size_t t = 0; t < helpers; ++t) {
    try {
      started.emplace_back(run);
    } catch (const std::system_error&) {
      break;  // fewer threads will do; this one works too
    }
  }
  run();
  for (std::thread& thread : started) thread.join();
}
