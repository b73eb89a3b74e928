/*
 * Runs a named function in a fresh copy of this test program and brings its text back through a
 * pipe. Bodies register themselves by name during static initialisation, in parent and child
 * alike. The parent names one in an environment variable and starts the program with a filter for
 * a single test, which looks the body up, runs it and prints its result between two markers. The
 * markers separate the result from what gtest prints on the same stream.
 */
#include "tests/support/ChildBody.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>

#include "tests/support/BoundedWait.h"

namespace {

constexpr const char* BodyVariable = "LUM_TEST_CHILD_BODY";
constexpr const char* Begin = "\n<<<child-result>>>";
constexpr const char* End = "<<<end-child-result>>>\n";

std::map<std::string, std::function<std::string()>>& Bodies() {
  // A local static exists from its first use, so registrations from other source files work in
  // whatever order those are initialised.
  static std::map<std::string, std::function<std::string()>> bodies;
  return bodies;
}

}  // namespace

// A second body under the same name replaces the first.
ChildBody::ChildBody(const std::string& name, std::function<std::string()> body) { Bodies()[name] = std::move(body); }

// The entry of a fresh run; skipped in the ordinary run.
TEST(ChildProcess, Body) {
  const char* name = std::getenv(BodyVariable);
  if (!name) GTEST_SKIP() << "runs only in a child process";
  auto it = Bodies().find(name);
  ASSERT_NE(it, Bodies().end()) << name;
  const std::string result = it->second();
  std::cout << Begin << result << End << std::flush;
}

std::string RunInChild(const std::string& body, const EnvChanges& env) {
  EnvChanges changes = env;
  // Set after the copy, so the caller's changes cannot displace the body's name.
  changes[BodyVariable] = body;
  std::vector<std::string> environment = ChildEnvironment(changes);
  std::vector<std::string> arguments{"/proc/self/exe", "--gtest_filter=ChildProcess.Body"};
  std::vector<char*> envp = ExecPointers(environment);
  std::vector<char*> argv = ExecPointers(arguments);
  int fds[2];
  // Close-on-exec leaves the child only its standard output as a writing end, so the pipe ends
  // when that does.
  if (::pipe2(fds, O_CLOEXEC) != 0) return "child failed: pipe";
  std::cout << std::flush;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return "child failed: fork";
  }
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string out;
  const auto limit = ForLoad(std::chrono::seconds(60));
  const ChildEnd ended = CollectUntilExit(pid, {{fds[0], &out}}, limit);
  ::close(fds[0]);
  if (ended.killed) return "child failed: " + body + " did not end within " + Seconds(limit) + "\n" + out;
  const auto begin = out.find(Begin), end = out.find(End);
  // A body that crashed midway has no end marker; the whole output is then given back.
  if (ended.exitStatus != 0 || begin == std::string::npos || end == std::string::npos)
    return "child failed:\n" + out;
  return out.substr(begin + std::strlen(Begin), end - begin - std::strlen(Begin));
}
