/*
 * Runs a piece of test code in a forked child and brings its text back through a pipe, so that
 * what loading the module changes in memory stays in the child.
 */
#include "tests/registration/FreshProcess.h"

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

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
    // _exit skips the exit handlers and stdio buffers inherited from the test process, which would
    // otherwise run or be flushed twice.
    _exit(0);
  }
  // While the parent holds its own write end open, read would not report the end of the data.
  close(channel[1]);
  std::string transcript;
  char buffer[4096];
  for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) transcript.append(buffer, static_cast<size_t>(n));
  close(channel[0]);
  int status = 0;
  // Waiting comes after reading: a child with more text than the pipe holds blocks until someone
  // reads it.
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) transcript += "\n(the child did not end normally)";
  return transcript;
}

void* LoadModule() {
  void* handle = dlopen(MODULE_FILE, RTLD_NOW | RTLD_LOCAL);
  if (!handle) std::fprintf(stderr, "dlopen: %s\n", dlerror());
  return handle;
}
