#include "host/app/cli/KorhostFreeMemoryAfterExit.h"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr std::size_t kStackBytes = 64 * 1024;

// Shared with the child through the one address space.
struct Handover {
  pid_t host = 0;
  std::atomic<int> state{0};  // 0 starting, 1 holding (its files closed), 2 gone
};

// The child. It runs on korhost's memory while korhost goes on, so it makes system calls only:
// no allocation, no lock, nothing of the C++ runtime.
int HoldUntilHostEnds(void* argument) {
  auto* handover = static_cast<Handover*>(argument);
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, nullptr);  // a Ctrl-C for korhost is not for it
  // korhost's files stay korhost's: whoever reads its output sees the end when korhost ends.
  const bool closed = syscall(SYS_close_range, 0u, ~0u, 0u) == 0;
  // Readable once korhost's last thread has ended. Still korhost's child after the open, the
  // child knows the number was korhost's and not one given again after korhost's end.
  const int host = closed ? static_cast<int>(syscall(SYS_pidfd_open, handover->host, 0u)) : -1;
  const bool holding = host >= 0 && getppid() == handover->host;
  handover->state.store(holding ? 1 : 2, std::memory_order_release);
  if (holding) {
    pollfd ended{host, POLLIN, 0};
    while (poll(&ended, 1, -1) < 0) {
    }
  }
  syscall(SYS_exit, 0);
  return 0;
}

}  // namespace

void KorhostFreeMemoryAfterExit() {
  if (kSanitized) return;  // the sanitizers' own end checks want the process as it is
  std::fflush(nullptr);
  static Handover handover;
  handover.host = getpid();
  void* stack = mmap(nullptr, kStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (stack == MAP_FAILED) return;
  // No exit signal: korhost hears nothing of it; once korhost is gone, init reaps it.
  if (clone(HoldUntilHostEnds, static_cast<char*>(stack) + kStackBytes, CLONE_VM, &handover) < 0) {
    munmap(stack, kStackBytes);
    return;
  }
  // Until the child has closed its copies of korhost's files, a reader of korhost's output would
  // wait for the child too.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  while (handover.state.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::microseconds(50));
}
