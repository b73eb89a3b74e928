#include "host/frame/viewers/chromium/KORChromiumProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "host/frame/viewers/chromium/KORChromiumEnvironment.h"
#include "host/frame/viewers/chromium/KORChromiumProgram.h"

namespace {

constexpr int kBrowserReadsFd = 3;   // fixed by --remote-debugging-pipe
constexpr int kBrowserWritesFd = 4;
constexpr int kAboveStandardFds = 10;

// Moves a descriptor to 10 or above, close-on-exec, so that the dup2 onto 3 and 4 in the child can
// never clobber the other end of a pipe.
int MoveAboveStandardFds(int fd) {
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kAboveStandardFds);
  ::close(fd);
  return moved;
}

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// True while the process has not ended. Leaves an ended process a zombie, so its pid (and so its
// process group id) cannot be reused before the group is swept.
bool HasNotEnded(pid_t pid) {
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
  return info.si_pid == 0;
}

// The host's windows never offer to save a password typed into a page (the CAS logon).
void WriteProfilePreferences(const std::string& profile, const KORChromiumIdentity& identity) {
  const std::string folder = profile + "/Default";
  const std::string file = folder + "/Preferences";
  if (::mkdir(folder.c_str(), 0700) != 0) return;
  {
    std::ofstream out(file, std::ios::binary);
    out << R"({"credentials_enable_service":false,"profile":{"password_manager_enabled":false}})";
  }
  // The browser's own user rewrites its preferences.
  if (identity.switchUser) {
    if (::chown(folder.c_str(), identity.uid, identity.gid) != 0 || ::chown(file.c_str(), identity.uid, identity.gid) != 0)
      std::filesystem::remove_all(folder);
  }
}

}  // namespace

KORChromiumProcess::~KORChromiumProcess() { Stop(); }

std::string KORChromiumProcess::FindExecutable(const std::string& configured, bool visible) {
  return KORChromiumProgram(configured, visible);
}

std::vector<std::string> KORChromiumProcess::Arguments(const Launch& launch, const std::string& executable) const {
  std::vector<std::string> args = {executable, "--remote-debugging-pipe"};
  if (!launch.visible) {
    args.push_back("--headless");
    // A hidden page draws for no one but a screenshot, which the software compositor makes alone.
    // Without the software rasterizer (WebGL's, which the panel never uses) a hidden browser's GPU
    // process keeps its sandbox, which it otherwise runs without, and takes about half the memory.
    // A window's GPU process is sandboxed either way.
    if (!launch.webgl) args.push_back("--disable-software-rasterizer");
  }
  for (const char* flag : {"--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                           "--disable-component-update", "--disable-sync"})
    args.push_back(flag);
  args.push_back("--window-size=" + std::to_string(launch.width) + "," + std::to_string(launch.height));
  if (launch.visible && launch.x >= 0 && launch.y >= 0)
    args.push_back("--window-position=" + std::to_string(launch.x) + "," + std::to_string(launch.y));
  args.push_back("--user-data-dir=" + _Folder.ProfileDirectory());
  // Only a person's explicit opt-in runs a root browser, and then the sandbox cannot start.
  if (_Identity.noSandbox) args.push_back("--no-sandbox");
  // An application window shows the page alone: no address bar to type a password into. It takes
  // an empty document of its own to start with (it refuses about:blank).
  args.push_back(launch.visible && launch.appWindow ? "--app=data:text/html," : "about:blank");
  return args;
}

std::string KORChromiumProcess::RunsAs() const { return _Identity.RunsAs(); }

namespace {

// What the child does between fork and exec, prepared beforehand: after fork only calls that are
// safe in a copy of a threaded process are made (no allocation, no locks).
struct ChildPlan {
  int devNull, stderrFd, reads, writes, report;
  bool switchUser;
  uid_t uid;
  gid_t gid;
  const char* directory;
  const char* executable;
  char* const* argv;
  char* const* envp;
};

enum ChildStep : int { kStepDescriptors = 1, kStepUser, kStepDirectory, kStepExec };

[[noreturn]] void ChildFails(int report, int step) {
  const int failure[2] = {step, errno};
  [[maybe_unused]] const ssize_t written = ::write(report, failure, sizeof failure);
  ::_exit(127);
}

[[noreturn]] void RunChild(const ChildPlan& plan) {
  ::setpgid(0, 0);  // own group, so Stop reaches the renderers and helpers too
  // Default signal handling and an empty mask, whatever the host set for itself (it ignores SIGPIPE).
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &defaults, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (::dup2(plan.devNull, STDIN_FILENO) < 0 || ::dup2(plan.stderrFd, STDOUT_FILENO) < 0 ||
      ::dup2(plan.stderrFd, STDERR_FILENO) < 0 || ::dup2(plan.reads, kBrowserReadsFd) < 0 ||
      ::dup2(plan.writes, kBrowserWritesFd) < 0)
    ChildFails(plan.report, kStepDescriptors);
  // Nothing else of the host's reaches the browser: the report pipe closes itself at exec.
  ::close_range(kBrowserWritesFd + 1, static_cast<unsigned>(plan.report) - 1, 0);
  ::close_range(static_cast<unsigned>(plan.report) + 1, ~0u, 0);
  if (plan.switchUser) {
    if (::setgroups(1, &plan.gid) != 0 || ::setgid(plan.gid) != 0 || ::setuid(plan.uid) != 0 ||
        ::getuid() != plan.uid || ::geteuid() != plan.uid)
      ChildFails(plan.report, kStepUser);
  }
  if (::chdir(plan.directory) != 0) ChildFails(plan.report, kStepDirectory);
  ::execve(plan.executable, plan.argv, plan.envp);
  ChildFails(plan.report, kStepExec);
}

std::vector<char*> Pointers(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (const auto& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

bool KORChromiumProcess::Start(const Launch& launch, std::string& error) {
  Stop();
  const std::string executable = FindExecutable(launch.executable, launch.visible);
  _Program = KORChromiumProgramName(executable);
  if (executable.empty()) {
    error = "chromium not found: install the chromium package or set KOR_CHROMIUM";
    return false;
  }
  if (!KORChromiumIdentity::Choose(::geteuid(), _Identity, error)) return false;
  if (_Identity.switchUser && !KORUserCanReach(executable, _Identity.uid, _Identity.gid, true)) {
    error = "the browser runs as user " + _Identity.userName + ", who cannot run " + executable +
            ": put chromium where every user can run it (KOR_CHROMIUM), or name another user in KOR_BROWSER_USER";
    return false;
  }
  if (!_Folder.Create(_Identity, error)) return false;
  WriteProfilePreferences(_Folder.ProfileDirectory(), _Identity);

  int toBrowser[2], fromBrowser[2], report[2];
  if (::pipe2(toBrowser, O_CLOEXEC) != 0) {
    error = "cannot create the pipe to the browser";
    Stop();
    return false;
  }
  if (::pipe2(fromBrowser, O_CLOEXEC) != 0) {
    ::close(toBrowser[0]);
    ::close(toBrowser[1]);
    error = "cannot create the pipe from the browser";
    Stop();
    return false;
  }
  int childReads = MoveAboveStandardFds(toBrowser[0]);
  _CommandFd = MoveAboveStandardFds(toBrowser[1]);
  _EventFd = MoveAboveStandardFds(fromBrowser[0]);
  int childWrites = MoveAboveStandardFds(fromBrowser[1]);
  int devNull = MoveAboveStandardFds(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  int stderrFd = MoveAboveStandardFds(
      ::open(_Folder.StderrFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  int reportRead = -1, reportWrite = -1;
  if (::pipe2(report, O_CLOEXEC) == 0) {
    reportRead = MoveAboveStandardFds(report[0]);
    reportWrite = MoveAboveStandardFds(report[1]);
  }
  auto closeChildEnds = [&] {
    for (int* fd : {&childReads, &childWrites, &devNull, &stderrFd, &reportWrite}) CloseFd(*fd);
  };
  if (childReads < 0 || childWrites < 0 || _CommandFd < 0 || _EventFd < 0 || devNull < 0 || stderrFd < 0 ||
      reportRead < 0 || reportWrite < 0) {
    closeChildEnds();
    CloseFd(reportRead);
    error = "cannot set up the pipe to the browser";
    Stop();
    return false;
  }

  const std::vector<std::string> args = Arguments(launch, executable);
  const std::vector<std::string> env =
      KORChromiumEnvironment(KORHostEnvironment(), _Folder.ProfileDirectory(), launch.visible);
  std::vector<char*> argv = Pointers(args), envp = Pointers(env);
  const std::string directory = _Folder.ProfileDirectory();
  const ChildPlan plan{devNull,          stderrFd,      childReads,         childWrites,  reportWrite,
                       _Identity.switchUser, _Identity.uid, _Identity.gid, directory.c_str(), executable.c_str(),
                       argv.data(),      envp.data()};
  _Pid = ::fork();
  if (_Pid == 0) RunChild(plan);
  const int forkErrno = errno;
  closeChildEnds();
  int failure[2] = {0, 0};
  ssize_t got = 0;
  if (_Pid > 0) {
    // The report pipe closes at exec; anything read from it is the child's failure.
    while ((got = ::read(reportRead, failure, sizeof failure)) < 0 && errno == EINTR) {
    }
  }
  CloseFd(reportRead);
  if (_Pid < 0 || got > 0) {
    const int why = _Pid < 0 ? forkErrno : failure[1];
    const char* step = _Pid < 0                     ? "no process could be made"
                       : failure[0] == kStepUser    ? "it could not take the user it runs as"
                       : failure[0] == kStepExec    ? "it could not be run"
                       : failure[0] == kStepDirectory ? "it could not enter its profile"
                                                    : "its pipe could not be set up";
    error = "chromium could not be started (" + executable + "): " + step + ": " + std::strerror(why);
    if (_Pid > 0) {
      int status = 0;
      while (::waitpid(_Pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
    _Pid = -1;
    Stop();
    return false;
  }
  // A later host ends this browser after a crash of this one by its id and start time, never by
  // a name or a command line that another process could carry.
  _Folder.NoteBrowser(_Pid);
  // Writes are bounded by poll; a browser that stops reading must not hang the host.
  ::fcntl(_CommandFd, F_SETFL, ::fcntl(_CommandFd, F_GETFL) | O_NONBLOCK);
  return true;
}

bool KORChromiumProcess::IsRunning() const { return _Pid > 0 && HasNotEnded(_Pid); }

bool KORChromiumProcess::WaitForExit(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (IsRunning()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Fine steps: the exit of a browser is waited for while a person waits for the prompt.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void KORChromiumProcess::Stop(std::chrono::milliseconds grace) {
  if (_Pid > 0) {
    if (IsRunning() && grace.count() > 0) {
      ::kill(-_Pid, SIGTERM);
      WaitForExit(grace);
    }
    // The leader is a zombie or about to be one: sweep what is left of its group, then reap it.
    ::kill(-_Pid, SIGKILL);
    int status = 0;
    while (::waitpid(_Pid, &status, 0) < 0 && errno == EINTR) {
    }
    _Pid = -1;
  }
  ClosePipe();
  _Folder.Remove();
}

void KORChromiumProcess::StopForExit() {
  if (_Pid <= 0 || _Folder.Folder().empty()) return Stop();
  ::kill(-_Pid, SIGKILL);
  // Waits (at most about a minute) until the group has no member left, not even the zombie leader
  // that init reaps once the host is gone, so that no dying browser writes after the removal.
  // Only the folder the host made, by its own name, goes: the browser's profile inside it is the
  // browser's to shape (its links may point anywhere), and rm does not follow them.
  static const char* const kCleaner =
      "i=0; while kill -0 -\"$1\" 2>/dev/null && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done; "
      "rm -rf -- \"$2\"";
  const std::string group = std::to_string(_Pid);
  const std::string folder = _Folder.Folder();
  const char* argv[] = {"sh", "-c", kCleaner, "sh", group.c_str(), folder.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
  // The cleaner holds the browser's own user id until the folder of that id's files is gone.
  if (_Identity.ownUser) {
    const int hold = _Identity.ownUser->HoldFd();
    posix_spawn_file_actions_adddup2(&actions, hold, hold == kBrowserReadsFd ? kBrowserWritesFd : kBrowserReadsFd);
  }
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  // A session of its own: a Ctrl-C meant for the host does not stop the clean-up.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t cleaner = -1;
  const int rc = ::posix_spawn(&cleaner, "/bin/sh", &actions, &attr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return Stop(std::chrono::milliseconds(0));
  _Pid = -1;
  _Folder.Release();
  ClosePipe();
}

void KORChromiumProcess::ClosePipe() {
  CloseFd(_CommandFd);
  CloseFd(_EventFd);
}

std::string KORChromiumProcess::StderrTail(std::size_t lines) const {
  if (_Folder.Folder().empty()) return {};
  std::ifstream in(_Folder.StderrFile(), std::ios::binary);
  if (!in) return {};
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  constexpr std::streamoff kTail = 16 * 1024;
  in.seekg(size > kTail ? size - kTail : 0);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> all;
  std::istringstream split(text);
  for (std::string line; std::getline(split, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) all.push_back(line);
  }
  std::string tail;
  for (std::size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i)
    tail += (tail.empty() ? "" : "\n") + all[i];
  return tail;
}
