#include "host/system/KORWorkStop.h"

#include <memory>
#include <mutex>

namespace {

std::mutex conditionMutex;
std::shared_ptr<const KORWorkStop::Condition> current;

}  // namespace

void KORWorkStop::Set(Condition condition) {
  std::shared_ptr<const Condition> made = condition ? std::make_shared<const Condition>(std::move(condition)) : nullptr;
  std::lock_guard lock(conditionMutex);
  current = std::move(made);
}

bool KORWorkStop::Requested() {
  std::shared_ptr<const Condition> asked;
  {
    std::lock_guard lock(conditionMutex);
    asked = current;
  }
  return asked && (*asked)();
}
