/*
 * Runs an Xvfb server and an openbox window manager as child processes, and drives the windows on
 * them by running xdotool and wmctrl. The constructor brings the two up in order and records the
 * first failure as text instead of throwing, so a test checks Problem() before using the rest.
 * Every query and key press is a short-lived child started through Command with DISPLAY set to
 * this server. Window ids travel as the decimal text xdotool prints, and the waits ask again until
 * the answer fits or the limit passes.
 */
#include "tests/korhost/VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "tests/support/BoundedWait.h"
#include "tests/support/ChildEnvironment.h"

namespace {

// The child inherits every descriptor opened without close-on-exec (Xvfb's -displayfd).
pid_t Spawn(const std::vector<std::string>& arguments, const ChildEnvChanges& env, int outFd) {
  std::vector<std::string> args = arguments;
  std::vector<char*> argv = ExecPointers(args);
  std::vector<std::string> envTexts = ChildEnvironment(env);
  std::vector<char*> envp = ExecPointers(envTexts);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The duplicate on standard output loses close-on-exec, so a descriptor opened with O_CLOEXEC
  // still reaches the child, but only as its output.
  if (outFd >= 0) posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
  else posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns an error number on failure, so callers need only test for a pid that is
  // not positive.
  return rc == 0 ? pid : -1;
}

void End(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  // Allows about 3 s (300 waits of 10 ms) for a clean exit. If the child is reaped here, the
  // waitpid below gives -1, not 0, so SIGKILL never goes to a pid that is already free.
  for (int i = 0; i < 300 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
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
  if (::pipe(fds) != 0) {
    _Problem = "no pipe for Xvfb";
    return;
  }
  // The pipe is made without close-on-exec because Xvfb must inherit fds[1] under the same number.
  // Our copy is closed right after, so that an Xvfb that dies gives end of file instead of a wait
  // to the limit.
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
  const auto startLimit = ForLoad(std::chrono::seconds(10));
  pollfd p{fds[0], POLLIN, 0};
  // The limit applies to each byte anew. "99" and a newline give the name ":99"; end of file
  // leaves the loop with what was read.
  while (::poll(&p, 1, static_cast<int>(startLimit.count())) > 0) {
    char c;
    if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  ::close(fds[0]);
  if (number.empty()) {
    _Problem = "Xvfb gave no display number within " + Seconds(startLimit);
    return;
  }
  _Name = ":" + number;
  _WindowManager = Spawn({"openbox"}, {{"DISPLAY", _Name}}, -1);
  // The window manager is there once it answers as one.
  const testing::AssertionResult answers = WaitUntil("openbox's answer to wmctrl", [this] {
    int status = -1;
    Command({"wmctrl", "-m"}, &status);
    return status == 0;
  }, startLimit);
  if (!answers)
    _Problem = std::string(answers.message()) + ": openbox and wmctrl are needed on the display (scripts/setup installs them)";
}

VirtualDisplay::~VirtualDisplay() {
  // The window manager goes first, while its display still exists.
  End(_WindowManager);
  End(_Server);
}

std::string VirtualDisplay::Command(const std::vector<std::string>& arguments, int* status) const {
  // Stays -1 if the program never starts, which empty output alone could not tell.
  if (status) *status = -1;
  int fds[2];
  // Close-on-exec from the start keeps a child spawned by another thread from holding the write
  // end open and delaying end of file.
  if (::pipe2(fds, O_CLOEXEC) != 0) return {};
  const pid_t pid = Spawn(arguments, {{"DISPLAY", _Name}}, fds[1]);
  ::close(fds[1]);
  std::string out;
  if (pid <= 0) {
    ::close(fds[0]);
    return out;
  }
  // xdotool and wmctrl answer at once; a display that hangs must not hang the test.
  const ChildEnd end = CollectUntilExit(pid, {{fds[0], &out}}, ForLoad(std::chrono::seconds(10)));
  ::close(fds[0]);
  if (status) *status = end.exitStatus;
  return out;
}

std::string VirtualDisplay::WaitForWindow(const std::string& title, std::chrono::milliseconds limit) const {
  std::string found;
  WaitUntil("a window " + title, [&] {
    found = Command({"xdotool", "search", "--onlyvisible", "--name", title});
    return !found.empty();
  }, ForLoad(limit));
  // xdotool prints one id per line: "123\n456\n" gives "123".
  return found.substr(0, found.find('\n'));
}

std::string VirtualDisplay::Windows() const {
  std::string titles;
  for (std::string rest = Command({"xdotool", "search", "--onlyvisible", "--name", "."}); !rest.empty();) {
    const std::string window = rest.substr(0, rest.find('\n'));
    rest.erase(0, window.size() + 1);
    if (!window.empty()) titles += (titles.empty() ? "" : ", ") + window + " \"" + Title(window) + "\"";
  }
  return titles.empty() ? "no window" : titles;
}

bool VirtualDisplay::HasWindow(const std::string& title) const {
  return !Command({"xdotool", "search", "--onlyvisible", "--name", title}).empty();
}

testing::AssertionResult VirtualDisplay::WaitUntilGone(const std::string& window, std::chrono::milliseconds limit) const {
  // The title is read before the wait, while the window can still answer.
  const testing::AssertionResult gone = WaitUntil("the end of window " + window + " \"" + Title(window) + "\"", [&] {
    const std::string visible = Command({"xdotool", "search", "--onlyvisible", "--name", "."});
    return ("\n" + visible).find("\n" + window + "\n") == std::string::npos;
  }, ForLoad(limit));
  if (!gone) return testing::AssertionFailure() << gone.message() << "; shown: " << Windows();
  return gone;
}

std::string VirtualDisplay::Title(const std::string& window) const {
  std::string name = Command({"xdotool", "getwindowname", window});
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

bool VirtualDisplay::Activate(const std::string& window) const {
  // A window that just opened is focused by the window manager a moment later, which would take
  // the keyboard away again: the window counts as active once the manager says so.
  bool gone = false;
  // The clock's epoch lies far enough back that the first pass asks at once; later passes ask
  // again after 500 ms.
  auto asked = std::chrono::steady_clock::time_point();
  const bool active = WaitUntil("the keyboard in window " + window, [&] {
    int status = -1;
    Command({"xdotool", "getwindowname", window}, &status);
    gone = status != 0;
    // Ends the wait early for a window that no longer exists; the return below turns that into
    // false.
    if (gone) return true;
    if (std::chrono::steady_clock::now() - asked > std::chrono::milliseconds(500)) {
      Command({"xdotool", "windowactivate", window});
      asked = std::chrono::steady_clock::now();
    }
    return ActiveWindow() == window;
  }, ForLoad(std::chrono::seconds(5)));
  return active && !gone;
}

std::string VirtualDisplay::ActiveWindow() const {
  std::string active = Command({"xdotool", "getactivewindow"});
  if (!active.empty() && active.back() == '\n') active.pop_back();
  return active;
}

testing::AssertionResult VirtualDisplay::WaitUntilActive(const std::string& window, std::chrono::milliseconds limit) const {
  // Only watches, unlike Activate, so it shows that a window got the keyboard without help.
  return WaitUntil("the keyboard in window " + window, [&] { return ActiveWindow() == window; }, ForLoad(limit));
}

void VirtualDisplay::Keys(const std::string& window, const std::vector<std::string>& keys) const {
  // Activate runs before the check for empty keys, so an empty list just focuses the window.
  if (!Activate(window) || keys.empty()) return;
  // Without --window, xdotool types into whichever window has the focus, hence the activation
  // first.
  std::vector<std::string> args = {"xdotool", "key", "--delay", "40"};
  args.insert(args.end(), keys.begin(), keys.end());
  Command(args);
}

void VirtualDisplay::Type(const std::string& window, const std::string& text) const {
  if (!Activate(window)) return;
  Command({"xdotool", "type", "--delay", "20", text});
}

// -i makes wmctrl take an id instead of a title. The close is a request, so callers wait with
// WaitUntilGone.
void VirtualDisplay::Close(const std::string& window) const { Command({"wmctrl", "-i", "-c", window}); }
