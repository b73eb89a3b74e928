#include "host/app/flows/KorhostInterrupt.h"

#include <csignal>

#include <atomic>
#include <cstdint>
#include <limits>

#include "host/system/KORWorkStop.h"

namespace {

// Ctrl-C, and the requests to end that a terminal closing (SIGHUP) or a service manager
// (SIGTERM) sends: each ends korhost the same way, with its browser closed and its files removed.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalCount = sizeof kEndingSignals / sizeof kEndingSignals[0];

std::atomic<bool> cancelRequested{false};
// Steady-clock nanoseconds; the largest value when there is no deadline. Read from transfer
// threads too.
constexpr std::int64_t kNoDeadline = std::numeric_limits<std::int64_t>::max();
std::atomic<std::int64_t> deadlineAt{kNoDeadline};
int depth = 0;
struct sigaction previous[kSignalCount] {};

void OnInterrupt(int sig) {
  if (cancelRequested.exchange(true)) {
    // Asked twice: the person wants out now.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
  }
}

}  // namespace

KorhostCancellableSection::KorhostCancellableSection() {
  if (depth++ > 0) return;
  cancelRequested = false;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kSignalCount; ++i) sigaction(kEndingSignals[i], &action, &previous[i]);
  KORWorkStop::Set([] { return CancelRequested() || DeadlinePassed(); });
}

KorhostCancellableSection::~KorhostCancellableSection() {
  if (--depth > 0) return;
  KORWorkStop::Set({});
  ClearDeadline();
  for (int i = 0; i < kSignalCount; ++i) sigaction(kEndingSignals[i], &previous[i], nullptr);
}

bool KorhostCancellableSection::CancelRequested() { return cancelRequested; }

void KorhostCancellableSection::SetDeadline(std::chrono::steady_clock::time_point at) {
  deadlineAt = std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
}

void KorhostCancellableSection::ClearDeadline() { deadlineAt = kNoDeadline; }

bool KorhostCancellableSection::DeadlinePassed() {
  const std::int64_t at = deadlineAt;
  return at != kNoDeadline &&
         std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                 .count() >= at;
}
