/*
 * Runs Xvfb and openbox as child processes and works the windows on that display through xdotool
 * and wmctrl. Programs are started by Spawn; the constructor keeps the pids of the two servers and
 * the destructor passes them to End. Command runs one program to its end and returns its output,
 * and the window methods are built on it, so their waits are loops that ask again every 100 ms.
 * _Name has to be set before Command is used, since it becomes the child's DISPLAY. A constructor
 * that stops early leaves the reason in _Problem.
 */
#include "tests/korhost/VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "tests/support/ChildEnvironment.h"

namespace {

// The child inherits every descriptor opened without close-on-exec (Xvfb's -displayfd).
pid_t Spawn(const std::vector<std::string>& arguments, const ChildEnvChanges& env, int outFd) {
  // argv and envp are pointer lists made from args and envTexts, so these locals have to stay
  // unchanged until posix_spawnp has returned.
  std::vector<std::string> args = arguments;
  std::vector<char*> argv = ExecPointers(args);
  std::vector<std::string> envTexts = ChildEnvironment(env);
  std::vector<char*> envp = ExecPointers(envTexts);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The copy that dup2 makes has no close-on-exec flag, so a pipe opened with O_CLOEXEC reaches
  // the child as its standard output and under no other number.
  if (outFd >= 0) posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
  else posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns an error number and does not report through errno; callers only see -1.
  return rc == 0 ? pid : -1;
}

// Asks with SIGTERM, looks 300 times at 10 ms intervals (about 3 s), then kills. The pid is set to
// -1 afterwards, so a second call does nothing.
void End(pid_t& pid) {
  // kill with 0 or -1 would signal a whole group of processes, not one child.
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 300 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // If the loop has already reaped the child, this call returns -1, not 0, and no signal goes to a
  // pid that may belong to another process by now.
  if (::waitpid(pid, &status, WNOHANG) == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  pid = -1;
}

}  // namespace

VirtualDisplay::VirtualDisplay() {
  // Xvfb picks a free display number itself and writes it to the descriptor given.
  int fds[2];
  // A plain pipe without close-on-exec: Xvfb must still have the write end after exec, under the
  // number it is told on its command line.
  if (::pipe(fds) != 0) {
    _Problem = "no pipe for Xvfb";
    return;
  }
  _Server = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x900x24", "-nolisten", "tcp",
                   "-noreset"},
                  {}, -1);
  ::close(fds[1]);
  if (_Server <= 0) {
    ::close(fds[0]);
    _Problem = "Xvfb could not be started: install the xvfb package (scripts/setup)";
    return;
  }
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // The 10 s start anew with each byte. If Xvfb exits early, its end of the pipe closes and read
  // returns 0, which ends the loop at once; that works only because this process closed its own
  // copy of the write end above. The answer "99" and a line break gives the name ":99".
  while (::poll(&p, 1, 10000) > 0) {
    char c;
    if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  ::close(fds[0]);
  if (number.empty()) {
    _Problem = "Xvfb gave no display number within 10 s";
    return;
  }
  _Name = ":" + number;
  _WindowManager = Spawn({"openbox"}, {{"DISPLAY", _Name}}, -1);
  // The window manager is there once it answers as one.
  for (int i = 0; i < 100; ++i) {
    // wmctrl -m exits with 0 once a window manager answers. Returning here leaves _Problem empty,
    // which is the sign of success; 100 tries with 100 ms pauses give it at least 10 s.
    int status = -1;
    Command({"wmctrl", "-m"}, &status);
    if (status == 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  _Problem = "openbox and wmctrl are needed on the display (scripts/setup installs them)";
}

VirtualDisplay::~VirtualDisplay() {
  // The window manager is a client of the X server, so it goes first. Either pid may still be -1
  // after an early return of the constructor.
  End(_WindowManager);
  End(_Server);
}

// Waits without a time limit until the program closes its output and exits. The status stays -1 if
// it could not be started or was ended by a signal.
std::string VirtualDisplay::Command(const std::vector<std::string>& arguments, int* status) const {
  if (status) *status = -1;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return {};
  const pid_t pid = Spawn(arguments, {{"DISPLAY", _Name}}, fds[1]);
  ::close(fds[1]);
  std::string out;
  char buffer[4096];
  // The output is read to its end before waitpid: a child that filled the pipe would otherwise
  // block in write while this process waited for its exit.
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  // waitpid with -1 waits for any child and could hang on Xvfb or openbox.
  if (pid <= 0) return out;
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  if (status && WIFEXITED(raw)) *status = WEXITSTATUS(raw);
  return out;
}

std::string VirtualDisplay::WaitForWindow(const std::string& title, std::chrono::milliseconds limit) const {
  const auto end = std::chrono::steady_clock::now() + limit;
  // The test comes after the body, so even a limit of zero searches once.
  do {
    const std::string found = Command({"xdotool", "search", "--onlyvisible", "--name", title});
    if (!found.empty()) return found.substr(0, found.find('\n'));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (std::chrono::steady_clock::now() < end);
  return {};
}

bool VirtualDisplay::HasWindow(const std::string& title) const {
  return !Command({"xdotool", "search", "--onlyvisible", "--name", title}).empty();
}

bool VirtualDisplay::WaitUntilGone(const std::string& window, std::chrono::milliseconds limit) const {
  const auto end = std::chrono::steady_clock::now() + limit;
  do {
    const std::string visible = Command({"xdotool", "search", "--onlyvisible", "--name", "."});
    // The line breaks on both sides compare whole ids: window 12 is not found in a list that holds
    // only 123.
    if (("\n" + visible).find("\n" + window + "\n") == std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

std::string VirtualDisplay::Title(const std::string& window) const {
  std::string name = Command({"xdotool", "getwindowname", window});
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

bool VirtualDisplay::Activate(const std::string& window) const {
  // A window that just opened is focused by the window manager a moment later, which would take
  // the keyboard away again: the window counts as active once the manager says so.
  for (int i = 0; i < 50; ++i) {
    int status = -1;
    Command({"xdotool", "getwindowname", window}, &status);
    if (status != 0) return false;  // the window is gone
    // The request is repeated in rounds 0, 5, 10 and so on, about every half second, in case the
    // focus was taken away after an earlier one.
    if (i % 5 == 0) Command({"xdotool", "windowactivate", window});
    if (ActiveWindow() == window) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

std::string VirtualDisplay::ActiveWindow() const {
  std::string active = Command({"xdotool", "getactivewindow"});
  if (!active.empty() && active.back() == '\n') active.pop_back();
  return active;
}

bool VirtualDisplay::WaitUntilActive(const std::string& window, std::chrono::milliseconds limit) const {
  const auto end = std::chrono::steady_clock::now() + limit;
  do {
    if (ActiveWindow() == window) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

void VirtualDisplay::Keys(const std::string& window, const std::vector<std::string>& keys) const {
  // Activate stands first, so an empty key list still raises and focuses the window; callers use
  // that to bring a window to the front.
  if (!Activate(window) || keys.empty()) return;
  // No window is named to xdotool, so the keys go to whichever window has the focus.
  std::vector<std::string> args = {"xdotool", "key", "--delay", "40"};
  args.insert(args.end(), keys.begin(), keys.end());
  Command(args);
}

void VirtualDisplay::Type(const std::string& window, const std::string& text) const {
  if (!Activate(window)) return;
  Command({"xdotool", "type", "--delay", "20", text});
}

// -i makes wmctrl take the window as an id, not a title. This only asks for the close;
// WaitUntilGone tells when it has happened.
void VirtualDisplay::Close(const std::string& window) const { Command({"wmctrl", "-i", "-c", window}); }
