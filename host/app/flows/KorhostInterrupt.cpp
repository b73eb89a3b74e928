#include "host/app/flows/KorhostInterrupt.h"

#include <csignal>

#include <atomic>

namespace {

// Ctrl-C, and the requests to end that a terminal closing (SIGHUP) or a service manager
// (SIGTERM) sends: each ends korhost the same way, with its browser closed and its files removed.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalCount = sizeof kEndingSignals / sizeof kEndingSignals[0];

std::atomic<bool> cancelRequested{false};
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
  cancelRequested = false;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kSignalCount; ++i) sigaction(kEndingSignals[i], &action, &previous[i]);
}

KorhostCancellableSection::~KorhostCancellableSection() {
  for (int i = 0; i < kSignalCount; ++i) sigaction(kEndingSignals[i], &previous[i], nullptr);
}

bool KorhostCancellableSection::CancelRequested() { return cancelRequested; }
