/*
 * Keeps one process-wide upload hook in a shared pointer under a mutex; without a hook, Report
 * answers true and the transfer goes on.
 */
#include "host/web/KORHttpTransferProgress.h"

#include <memory>
#include <mutex>

namespace {

std::mutex hookMutex;
std::shared_ptr<const KORHttpTransferProgress::Hook> hook;

}  // namespace

void KORHttpTransferProgress::SetHook(Hook next) {
  std::shared_ptr<const Hook> made = next ? std::make_shared<const Hook>(std::move(next)) : nullptr;
  std::lock_guard lock(hookMutex);
  hook = std::move(made);
}

bool KORHttpTransferProgress::Report(std::uint64_t sent, std::uint64_t total) {
  // This copy keeps a hook alive that is replaced during its own call.
  std::shared_ptr<const Hook> current;
  {
    std::lock_guard lock(hookMutex);
    current = hook;
  }
  // Called outside the lock: the hook may replace itself.
  return !current || (*current)(sent, total);
}
