#include "host/frame/viewers/chromium/KORChromiumProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

constexpr int kBrowserReadsFd = 3;   // fixed by --remote-debugging-pipe
constexpr int kBrowserWritesFd = 4;
constexpr int kAboveStandardFds = 10;
constexpr const char* kStderrFile = "chromium-stderr.log";

bool IsExecutableFile(const std::string& path) {
  std::error_code ec;
  return ::access(path.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(path, ec);
}

std::string SearchPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    const std::string candidate = dir + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return {};
}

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
void WriteProfilePreferences(const std::string& profile) {
  std::error_code ec;
  std::filesystem::create_directories(profile + "/Default", ec);
  std::ofstream out(profile + "/Default/Preferences", std::ios::binary);
  out << R"({"credentials_enable_service":false,"profile":{"password_manager_enabled":false}})";
}

}  // namespace

KORChromiumProcess::~KORChromiumProcess() { Stop(); }

std::string KORChromiumProcess::FindExecutable(const std::string& configured) {
  if (!configured.empty()) return SearchPath(configured);
  const char* setting = std::getenv("KOR_CHROMIUM");
  if (setting && *setting) return SearchPath(setting);
  return SearchPath("chromium");
}

std::vector<std::string> KORChromiumProcess::Arguments(const Launch& launch, const std::string& executable) const {
  std::vector<std::string> args = {executable, "--remote-debugging-pipe"};
  if (!launch.visible) args.push_back("--headless");
  for (const char* flag : {"--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                           "--disable-component-update", "--disable-sync"})
    args.push_back(flag);
  args.push_back("--window-size=" + std::to_string(launch.width) + "," + std::to_string(launch.height));
  if (launch.visible && launch.x >= 0 && launch.y >= 0)
    args.push_back("--window-position=" + std::to_string(launch.x) + "," + std::to_string(launch.y));
  args.push_back("--user-data-dir=" + _Profile);
  // The sandbox cannot start as root; anyone else keeps it.
  if (::geteuid() == 0) args.push_back("--no-sandbox");
  // An application window shows the page alone: no address bar to type a password into. It takes
  // an empty document of its own to start with (it refuses about:blank).
  args.push_back(launch.visible && launch.appWindow ? "--app=data:text/html," : "about:blank");
  return args;
}

bool KORChromiumProcess::Start(const Launch& launch, std::string& error) {
  Stop();
  const std::string executable = FindExecutable(launch.executable);
  if (executable.empty()) {
    error = "chromium not found: install the chromium package or set KOR_CHROMIUM";
    return false;
  }

  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kor-chromium-XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    error = "cannot create a browser profile directory in " + pattern.substr(0, pattern.rfind('/')) +
            ": check that the temporary directory exists and is writable";
    return false;
  }
  _Profile = pattern;
  WriteProfilePreferences(_Profile);

  int toBrowser[2], fromBrowser[2];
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
  if (childReads < 0 || childWrites < 0 || _CommandFd < 0 || _EventFd < 0) {
    CloseFd(childReads);
    CloseFd(childWrites);
    error = "cannot set up the pipe to the browser";
    Stop();
    return false;
  }

  const std::string stderrPath = _Profile + "/" + kStderrFile;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, childReads, kBrowserReadsFd);
  posix_spawn_file_actions_adddup2(&actions, childWrites, kBrowserWritesFd);

  // Own process group, so Stop reaches the renderers and helpers too; default signal handling and
  // an empty mask, whatever the host set for itself (it ignores SIGPIPE).
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  const std::vector<std::string> args = Arguments(launch, executable);
  std::vector<char*> argv;
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const int rc = ::posix_spawn(&_Pid, executable.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  CloseFd(childReads);
  CloseFd(childWrites);
  if (rc != 0) {
    _Pid = -1;
    error = "chromium could not be started (" + executable + "): " + std::strerror(rc);
    Stop();
    return false;
  }
  // Writes are bounded by poll; a browser that stops reading must not hang the host.
  ::fcntl(_CommandFd, F_SETFL, ::fcntl(_CommandFd, F_GETFL) | O_NONBLOCK);
  return true;
}

bool KORChromiumProcess::IsRunning() const { return _Pid > 0 && HasNotEnded(_Pid); }

bool KORChromiumProcess::WaitForExit(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (IsRunning()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void KORChromiumProcess::Stop() {
  if (_Pid > 0) {
    if (IsRunning()) {
      ::kill(-_Pid, SIGTERM);
      if (!WaitForExit(std::chrono::seconds(3))) ::kill(-_Pid, SIGKILL);
    }
    // The leader is a zombie or about to be one: sweep what is left of its group, then reap it.
    ::kill(-_Pid, SIGKILL);
    int status = 0;
    while (::waitpid(_Pid, &status, 0) < 0 && errno == EINTR) {
    }
    _Pid = -1;
  }
  ClosePipe();
  if (!_Profile.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(_Profile, ec);
    _Profile.clear();
  }
}

void KORChromiumProcess::ClosePipe() {
  CloseFd(_CommandFd);
  CloseFd(_EventFd);
}

std::string KORChromiumProcess::StderrTail(std::size_t lines) const {
  if (_Profile.empty()) return {};
  std::ifstream in(_Profile + "/" + kStderrFile, std::ios::binary);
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
