#include "host/app/flows/KorhostOpen.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "host/web/KORUrl.h"

extern char** environ;

namespace {

// How long korhost waits for xdg-open's word: it usually hands the address to a running browser
// and ends at once; one that starts the browser itself may stay with it, and is left to it.
constexpr auto kWait = std::chrono::seconds(5);

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// korhost's environment without the secrets the browser has no business with.
std::vector<std::string> BrowserEnvironment() {
  std::vector<std::string> env;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string text = *entry;
    if (text.starts_with("KOR_LOGON_PASSWORD=") || text.starts_with("KOR_DEVSERVER_PASSWORD=")) continue;
    env.push_back(text);
  }
  return env;
}

}  // namespace

void KorhostOpenInBrowser(KorhostJournal& journal, const std::string& address) {
  if (!KORParseUrl(address)) return;
  if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
    journal.Warn("cannot open " + address + " in a browser: there is no display (neither DISPLAY nor WAYLAND_DISPLAY "
                 "is set); open the address yourself");
    return;
  }
  std::vector<std::string> env = BrowserEnvironment();
  std::vector<char*> envp;
  for (std::string& text : env) envp.push_back(text.data());
  envp.push_back(nullptr);
  std::string program = "xdg-open";
  std::string argument = address;
  char* argv[] = {program.data(), argument.data(), nullptr};

  // Its own process group (a Ctrl-C for korhost is not for the browser), nothing of korhost's
  // terminal or output: whoever reads korhost's output sees its end when korhost ends.
  posix_spawn_file_actions_t files;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  pid_t child = -1;
  const int spawned = posix_spawnp(&child, program.c_str(), &files, &attributes, argv, envp.data());
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    journal.Warn("cannot open " + address + " in a browser: xdg-open " +
                 (spawned == ENOENT ? std::string("is not installed (package xdg-utils)") : std::strerror(spawned)) +
                 "; open the address yourself");
    return;
  }
  const auto until = std::chrono::steady_clock::now() + kWait;
  int status = 0;
  pid_t ended = 0;
  while ((ended = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (ended == child && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    journal.Warn("xdg-open could not open " + address + " (exit status " +
                 std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + "); open the address yourself");
    return;
  }
  journal.Note("opened " + address + " in your browser");
}
