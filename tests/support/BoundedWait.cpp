/*
 * Bounds the waits of tests on conditions and child processes with a steady clock, which changes
 * of the system time do not move. Collecting a child's output polls its pipes until all have
 * ended, then hands what is left of the limit to the wait for its exit. Both paths end a late
 * child through the same kill, which also reaps it, so no zombie is left.
 */
#include "tests/support/BoundedWait.h"

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdio>
#include <thread>

testing::AssertionResult WaitUntil(const std::string& what, const std::function<bool()>& done,
                                   std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // Soon after a quick change, and no busier than a look every 50 ms for a slow one.
  std::chrono::milliseconds pause(1);
  for (;;) {
    // The condition is looked at before the clock, so even a limit of zero gets one look, and a
    // change during the last sleep still counts.
    if (done()) return testing::AssertionSuccess();
    if (std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(pause);
    // The pauses run 1, 2, 4, 8, 16, 32 and then 50 ms.
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  return testing::AssertionFailure() << what << " did not happen within " << Seconds(limit);
}

std::chrono::milliseconds ForLoad(std::chrono::milliseconds limit) {
  double load = 0;
  const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
  // Without a load figure or a processor count the limit stays as given.
  if (::getloadavg(&load, 1) != 1 || processors <= 0) return limit;
  // A load of 12 on 8 processors gives 1.5, so 60 s become 90 s; a load of 2 is raised to 1, and
  // one of 80 is cut to 4.
  const double factor = std::clamp(load / static_cast<double>(processors), 1.0, 4.0);
  return std::chrono::milliseconds(static_cast<long long>(static_cast<double>(limit.count()) * factor));
}

std::string Seconds(std::chrono::milliseconds limit) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", static_cast<double>(limit.count()) / 1000.0);
  return text;
}

namespace {

ChildEnd Reaped(int status, bool killed) {
  ChildEnd end;
  end.killed = killed;
  // A child ended by a signal keeps the default of -1.
  if (WIFEXITED(status)) end.exitStatus = WEXITSTATUS(status);
  return end;
}

ChildEnd Kill(pid_t pid) {
  // A negative pid signals a whole group. This is done only when the child leads its group, since
  // otherwise the group may be the test's own.
  if (::getpgid(pid) == pid) ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return Reaped(status, true);
}

}  // namespace

ChildEnd CollectUntilExit(pid_t pid, const std::vector<std::pair<int, std::string*>>& outputs,
                          std::chrono::milliseconds limit, const std::function<void(std::size_t)>& onRead) {
  const auto end = std::chrono::steady_clock::now() + limit;
  std::vector<pollfd> fds;
  for (const auto& output : outputs) fds.push_back({output.first, POLLIN, 0});
  std::size_t open = fds.size();
  while (open > 0) {
    // Worked out anew each round, so a child that keeps writing cannot stretch the limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return Kill(pid);
    const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      // A closed pipe may report only POLLHUP, so that must lead to a read too, which then finds
      // the end.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        fds[i].fd = -1;  // poll skips it from now on
        --open;
        continue;
      }
      outputs[i].second->append(buffer, static_cast<std::size_t>(n));
      if (onRead) onRead(i);
    }
  }
  // Closing its outputs does not mean the child has exited. With no time left, the wait still
  // looks once before it kills.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
  return WaitForExit(pid, std::max(left, std::chrono::milliseconds(0)));
}

ChildEnd WaitForExit(pid_t pid, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t reaped = ::waitpid(pid, &status, WNOHANG);
    if (reaped == pid) return Reaped(status, false);
    // There is no such child to wait for, so the answer is the default: no exit status, not
    // killed.
    if (reaped < 0 && errno != EINTR) return {};
    if (std::chrono::steady_clock::now() >= end) return Kill(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}
