/*
 * Re-executes this binary for one test and collects what it prints. The parent builds both arrays,
 * forks, drains a pipe to its end and then reaps the child. An environment variable tells the
 * tests which side they are on.
 */
#include "tests/support/ChildTestRun.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "tests/support/ChildEnvironment.h"

namespace {
constexpr const char* kChildVariable = "KOR_WEBCLIENT_CHILD";
}

bool InTestChild() {
  const char* value = std::getenv(kChildVariable);
  return value && std::string(value) == "1";
}

ChildResult RunTestInChild(const std::string& testName) {
  ChildResult result;
  int pipeEnds[2];
  // O_CLOEXEC closes the original ends at execve; the dup2 copies on 1 and 2 do not carry the flag
  // and survive.
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return result;
  // Everything the child needs is built before fork: after it only async-signal-safe calls.
  std::vector<std::string> environment = ChildEnvironment({{kChildVariable, "1"}});
  std::vector<std::string> arguments{"/proc/self/exe", "--gtest_filter=" + testName};
  std::vector<char*> envp = ExecPointers(environment);
  std::vector<char*> argv = ExecPointers(arguments);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeEnds[1], 1);
    ::dup2(pipeEnds[1], 2);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  if (pid < 0) {
    ::close(pipeEnds[0]);
    return result;
  }
  char buffer[4096];
  // Draining before waitpid keeps a child with more output than the pipe holds from blocking. The
  // end of file can come because the parent closed its own write end.
  for (;;) {
    const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (n > 0) result.output.append(buffer, static_cast<std::size_t>(n));
    else if (n == 0 || errno != EINTR) break;
  }
  ::close(pipeEnds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  return result;
}
