#include "host/import/KORImportChild.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include <LUMPublishCommon/platform/KORSysEnvironment.h>

#include "host/import/KORImportDraftStream.h"
#include "host/system/KORWorkStop.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kErrorPrefix = "korimport: error: ";
constexpr std::size_t kKeptErrorBytes = 8192;

std::string ProgramBesideLibrary() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&KORImportProgram), &info) || !info.dli_fname) return {};
  std::error_code ec;
  const std::filesystem::path library = std::filesystem::canonical(info.dli_fname, ec);
  if (ec) return {};
  for (const char* relative : {KOR_IMPORTER_FROM_LIBRARY, "../bin/korimport"}) {
    const std::filesystem::path candidate = library.parent_path() / relative;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.lexically_normal().string();
  }
  return {};
}

// The importer's one sentence about the file, or "" when it printed none.
std::string SentenceOf(const std::string& errors) {
  const std::size_t at = errors.rfind(kErrorPrefix);
  if (at == std::string::npos) return {};
  std::string sentence = errors.substr(at + std::strlen(kErrorPrefix));
  sentence = sentence.substr(0, sentence.find('\n'));
  return sentence.substr(0, 1000);
}

class Child {
 public:
  ~Child() {
    CloseOutput();
    if (_Errors >= 0) ::close(_Errors);
    if (_Pid > 0) {
      ::kill(-_Pid, SIGKILL);
      int status = 0;
      while (::waitpid(_Pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
  }

  bool Start(const std::string& program, const std::vector<std::string>& arguments, std::string& problem) {
    int output[2], errors[2];
    if (::pipe2(output, O_CLOEXEC) != 0) return Broken("cannot make a pipe for the importer", problem);
    if (::pipe2(errors, O_CLOEXEC) != 0) {
      ::close(output[0]);
      ::close(output[1]);
      return Broken("cannot make a pipe for the importer", problem);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);  // a group of its own, ended whole at the deadline
    sigset_t none, defaults;
    sigemptyset(&none);
    sigfillset(&defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const int failed = ::posix_spawn(&_Pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(output[1]);
    ::close(errors[1]);
    _Output = output[0];
    _Errors = errors[0];
    if (failed) {
      _Pid = -1;
      return Broken("cannot start the importer " + program + " (" + std::strerror(failed) + ")", problem);
    }
    return true;
  }

  // Bytes of the product as they come, the importer's errors read meanwhile; 0 at the end of the
  // product or at the deadline.
  std::size_t Read(char* into, std::size_t size, Clock::time_point deadline) {
    while (_Output >= 0) {
      if (!Wait(deadline)) return 0;
      std::array<pollfd, 2> fds{{{_Output, POLLIN, 0}, {_Errors, POLLIN, 0}}};
      const int timeout = Remaining(deadline);
      const int ready = ::poll(fds.data(), _Errors >= 0 ? 2 : 1, timeout);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) continue;  // Wait() tells the deadline
      if (_Errors >= 0 && fds[1].revents) DrainErrors();
      if (fds[0].revents) {
        const ssize_t n = ::read(_Output, into, size);
        if (n < 0 && errno == EINTR) continue;
        if (n > 0) return static_cast<std::size_t>(n);
        CloseOutput();
      }
    }
    return 0;
  }

  // After the product: the rest of the errors, then the importer's end; false at the deadline.
  bool Finish(Clock::time_point deadline, int& status) {
    CloseOutput();
    while (_Errors >= 0) {
      if (!Wait(deadline)) return false;
      pollfd fd{_Errors, POLLIN, 0};
      if (::poll(&fd, 1, Remaining(deadline)) > 0) DrainErrors();
    }
    while (true) {
      const pid_t done = ::waitpid(_Pid, &status, WNOHANG);
      if (done == _Pid) {
        ::kill(-_Pid, SIGKILL);  // anything it left behind in its group
        _Pid = -1;
        return true;
      }
      if (done < 0 && errno != EINTR) return false;
      if (!Wait(deadline)) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  bool TimedOut() const { return _TimedOut; }
  bool Stopped() const { return _Stopped; }
  const std::string& Errors() const { return _ErrorText; }

 private:
  static bool Broken(const std::string& what, std::string& problem) {
    problem = what;
    return false;
  }
  static int Remaining(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 100));  // a Ctrl-C waits a tenth of a second at most
  }
  // False at the deadline, and at once when the host's work is asked to stop (Ctrl-C).
  bool Wait(Clock::time_point deadline) {
    if (KORWorkStop::Requested()) {
      _Stopped = true;
      return false;
    }
    if (Clock::now() < deadline) return true;
    _TimedOut = true;
    return false;
  }
  void DrainErrors() {
    char buffer[4096];
    const ssize_t n = ::read(_Errors, buffer, sizeof buffer);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) return;
      ::close(_Errors);
      _Errors = -1;
      return;
    }
    _ErrorText.append(buffer, static_cast<std::size_t>(n));
    if (_ErrorText.size() > kKeptErrorBytes) _ErrorText.erase(0, _ErrorText.size() - kKeptErrorBytes);
  }
  void CloseOutput() {
    if (_Output >= 0) ::close(_Output);
    _Output = -1;
  }

  pid_t _Pid = -1;
  int _Output = -1, _Errors = -1;
  bool _TimedOut = false;
  bool _Stopped = false;
  std::string _ErrorText;
};

std::string Seconds(std::chrono::seconds s) { return std::to_string(s.count()) + " s"; }

}  // namespace

std::string KORImportProgram() {
  if (const char* set = KORGetEnv("KOR_IMPORTER"); set && *set) return set;
  return ProgramBesideLibrary();
}

std::chrono::seconds KORImportDeadline() {
  if (const char* set = KORGetEnv("KOR_IMPORT_TIMEOUT"); set && *set) {
    char* end = nullptr;
    const long long value = std::strtoll(set, &end, 10);
    if (end && *end == '\0' && value > 0 && value <= 1'000'000) return std::chrono::seconds(value);
  }
  return std::chrono::seconds(600);
}

bool KORImportRunChild(const KORImportRequest& request, KORImportedProduct& product, std::string& problem) {
  product = {};
  const std::string program = KORImportProgram();
  if (program.empty()) {
    problem = "the importer korimport is not installed beside the host library (KOR_IMPORTER names another)";
    return false;
  }
  const char* kind = KORImportFormatName(request.Format);
  const auto deadline = Clock::now() + request.Deadline;
  Child child;
  if (!child.Start(program,
                   {request.Path, "--format", KORImportFormatKey(request.Format), "--deflection",
                    std::to_string(request.LinearDeflection), "--angle", std::to_string(request.AngularDeflection)},
                   problem))
    return false;
  std::string broken;
  const bool read = KORImportDraftStream::Read(
      [&](char* into, std::size_t size) { return child.Read(into, size, deadline); }, product, broken);
  int status = 0;
  const bool finished = !child.TimedOut() && !child.Stopped() && child.Finish(deadline, status);
  if (child.Stopped()) {
    product = {};
    problem = std::string("reading the ") + kind + " file was stopped";
    return false;
  }
  if (!finished) {
    product = {};
    problem = std::string("reading the ") + kind + " file took longer than " + Seconds(request.Deadline) +
              " and was stopped (KOR_IMPORT_TIMEOUT sets the time allowed)";
    return false;
  }
  if (WIFSIGNALED(status)) {
    product = {};
    problem = std::string("the ") + kind + " reader crashed on this file (signal " + std::to_string(WTERMSIG(status)) +
              "): it is damaged, holds something the reader cannot handle, or needed more memory than there is";
    return false;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    product = {};
    problem = SentenceOf(child.Errors());
    if (problem.empty())
      problem = std::string("the ") + kind + " reader stopped on this file (exit status " +
                std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
    return false;
  }
  if (!read) {
    problem = "the importer's answer was broken: " + broken;
    return false;
  }
  return true;
}
