/*
 * Turns a first SIGINT into a flag that the waits and the upload poll, and lets a second one end
 * the process.
 */
#include "host/app/KorhostInterrupt.h"

#include <csignal>

#include <atomic>

namespace {

std::atomic<bool> cancelRequested{false};
// One saved action for the whole process, so sections must not be nested.
struct sigaction previous {};

void OnInterrupt(int) {
  if (cancelRequested.exchange(true)) {
    // Asked twice: the person wants out now.
    std::signal(SIGINT, SIG_DFL);
    std::raise(SIGINT);
  }
}

}  // namespace

KorhostCancellableSection::KorhostCancellableSection() {
  // Cleared before the handler is installed, so a Ctrl-C from an earlier section does not cancel
  // this one.
  cancelRequested = false;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previous);
}

KorhostCancellableSection::~KorhostCancellableSection() { sigaction(SIGINT, &previous, nullptr); }

bool KorhostCancellableSection::CancelRequested() { return cancelRequested; }
