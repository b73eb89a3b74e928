/*
 * Re-executes this test program for one named test and gathers what it prints. A variable set only
 * in the child's environment tells the test which side it is on. Standard output and error share
 * one pipe, so their text arrives in a single string.
 */
#include "tests/support/ChildTestRun.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "tests/support/BoundedWait.h"
#include "tests/support/ChildEnvironment.h"

namespace {
constexpr const char* kChildVariable = "KOR_WEBCLIENT_CHILD";
}

bool InTestChild() {
  const char* value = std::getenv(kChildVariable);
  // Any value other than exactly "1" counts as not being in a child.
  return value && std::string(value) == "1";
}

ChildResult RunTestInChild(const std::string& testName) {
  ChildResult result;
  int pipeEnds[2];
  // The caller sees status -1 and no output, as it does when the fork fails.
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
  const auto limit = ForLoad(std::chrono::seconds(60));
  const ChildEnd end = CollectUntilExit(pid, {{pipeEnds[0], &result.output}}, limit);
  ::close(pipeEnds[0]);
  result.exitStatus = end.exitStatus;
  // Added after the child's own output, which is kept up to the kill.
  if (end.killed) result.output += "\n" + testName + " did not end within " + Seconds(limit) + ": killed\n";
  return result;
}
