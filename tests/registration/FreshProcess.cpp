/*
 * Runs the body in a forked child, so that what it loads or changes in memory stays out of the
 * test process, and brings its string back through a pipe under a time limit.
 */
#include "tests/registration/FreshProcess.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>

#include "tests/support/BoundedWait.h"

std::string InFreshProcess(const std::function<std::string()>& body) {
  int channel[2];
  if (pipe(channel) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    close(channel[0]);
    const std::string transcript = body();
    for (size_t written = 0; written < transcript.size();) {
      const ssize_t n = write(channel[1], transcript.data() + written, transcript.size() - written);
      if (n <= 0) break;
      written += static_cast<size_t>(n);
    }
    // _exit skips the atexit handlers and the unflushed stdio buffers copied from the test
    // process.
    _exit(0);
  }
  // While the parent holds this write end, the pipe cannot reach end of file.
  close(channel[1]);
  std::string transcript;
  const auto limit = ForLoad(std::chrono::seconds(30));
  const ChildEnd end = CollectUntilExit(pid, {{channel[0], &transcript}}, limit);
  close(channel[0]);
  if (end.killed) transcript += "\n(the child did not end within " + Seconds(limit) + ": killed)";
  else if (end.exitStatus != 0) transcript += "\n(the child did not end normally)";
  return transcript;
}

void* LoadModule() {
  void* handle = dlopen(MODULE_FILE, RTLD_NOW | RTLD_LOCAL);
  if (!handle) std::fprintf(stderr, "dlopen: %s\n", dlerror());
  return handle;
}
