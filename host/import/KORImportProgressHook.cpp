/*
 * Holds one hook for the whole process under a mutex; with none set, a report answers true and the
 * import goes on.
 */
#include "host/import/KORImportProgressHook.h"

#include <memory>
#include <mutex>

namespace {

std::mutex hookMutex;
std::shared_ptr<const KORImportProgressHook::Hook> hook;

}  // namespace

void KORImportProgressHook::SetHook(Hook next) {
  std::shared_ptr<const Hook> made = next ? std::make_shared<const Hook>(std::move(next)) : nullptr;
  std::lock_guard lock(hookMutex);
  hook = std::move(made);
}

bool KORImportProgressHook::Report(const KORImportProgressReport& report) {
  std::shared_ptr<const Hook> current;
  {
    std::lock_guard lock(hookMutex);
    // This copy keeps the hook alive through the call even if SetHook drops it meanwhile.
    current = hook;
  }
  // Called outside the lock: the hook may replace itself.
  return !current || (*current)(report);
}
