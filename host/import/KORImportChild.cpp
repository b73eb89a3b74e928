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
#include <functional>
#include <thread>
#include <vector>

#include <LUMPublishCommon/platform/KORSysEnvironment.h>

#include "host/import/KORImportDraftStream.h"
#include "host/import/KORImportProgressHook.h"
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

// The importer's descriptor for its progress reports.
constexpr int kProgressFd = 3;

class Child {
 public:
  // `stall`: the longest the importer may go without a step forward; `report`: told of each
  // report, false to stop the importer.
  Child(Clock::duration stall, std::function<bool(const KORImportStatus&)> report)
      : _Stall(stall), _Report(std::move(report)), _LastStep(Clock::now()) {}

  ~Child() {
    CloseOutput();
    for (int fd : {_Errors, _Progress})
      if (fd >= 0) ::close(fd);
    if (_Pid > 0) {
      ::kill(-_Pid, SIGKILL);
      int status = 0;
      while (::waitpid(_Pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
  }

  bool Start(const std::string& program, std::vector<std::string> arguments, std::string& problem) {
    int output[2] = {-1, -1}, errors[2] = {-1, -1}, progress[2] = {-1, -1};
    if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(errors, O_CLOEXEC) != 0 || ::pipe2(progress, O_CLOEXEC) != 0) {
      for (int fd : {output[0], output[1], errors[0], errors[1], progress[0], progress[1]})
        if (fd >= 0) ::close(fd);
      return Broken("cannot make a pipe for the importer", problem);
    }
    // The importer's end of the progress pipe becomes its descriptor 3, which the spawn can only
    // hand over (without its close-on-exec) from another number.
    if (progress[1] == kProgressFd) {
      const int moved = ::fcntl(progress[1], F_DUPFD_CLOEXEC, kProgressFd + 1);
      ::close(progress[1]);
      progress[1] = moved;
    }
    arguments.insert(arguments.end(), {"--progress-fd", std::to_string(kProgressFd)});
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    if (progress[1] >= 0) posix_spawn_file_actions_adddup2(&actions, progress[1], kProgressFd);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);  // a group of its own, ended whole when it is stopped
    sigset_t none, defaults;
    sigemptyset(&none);
    sigfillset(&defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const int failed = progress[1] < 0 ? EMFILE
                                       : ::posix_spawn(&_Pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    for (int fd : {output[1], errors[1], progress[1]})
      if (fd >= 0) ::close(fd);
    _Output = output[0];
    _Errors = errors[0];
    _Progress = progress[0];
    if (failed) {
      _Pid = -1;
      return Broken("cannot start the importer " + program + " (" + std::strerror(failed) + ")", problem);
    }
    Tell();
    return true;
  }

  // Bytes of the product as they come, the importer's errors and progress read meanwhile; 0 at
  // the end of the product, at the deadline, or once the importer is stuck or stopped.
  std::size_t Read(char* into, std::size_t size, Clock::time_point deadline) {
    while (_Output >= 0) {
      if (!Wait(deadline)) return 0;
      std::array<pollfd, 3> fds{{{_Output, POLLIN, 0}, {_Errors, POLLIN, 0}, {_Progress, POLLIN, 0}}};
      const int ready = ::poll(fds.data(), fds.size(), Remaining(deadline));
      if (ready < 0 && errno == EINTR) continue;
      Heard(fds[1].revents, fds[2].revents);
      if (ready <= 0 || !fds[0].revents) continue;  // Wait() tells the deadline
      const ssize_t n = ::read(_Output, into, size);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) {
        _LastStep = Clock::now();  // the product arriving is progress too
        return static_cast<std::size_t>(n);
      }
      CloseOutput();
    }
    return 0;
  }

  // After the product: the rest of the errors, then the importer's end; false when it was stopped.
  bool Finish(Clock::time_point deadline, int& status) {
    CloseOutput();
    while (_Errors >= 0) {
      if (!Wait(deadline)) return false;
      std::array<pollfd, 2> fds{{{_Errors, POLLIN, 0}, {_Progress, POLLIN, 0}}};
      if (::poll(fds.data(), fds.size(), Remaining(deadline)) > 0) Heard(fds[0].revents, fds[1].revents);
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
  bool Stalled() const { return _Stalled; }
  bool Stopped() const { return _Stopped; }
  bool Ended() const { return _TimedOut || _Stalled || _Stopped; }
  const KORImportStatus& Status() const { return _Status; }
  const std::string& Errors() const { return _ErrorText; }

 private:
  static bool Broken(const std::string& what, std::string& problem) {
    problem = what;
    return false;
  }
  // Milliseconds to wait at most: to the deadline or the stall, and a tenth of a second at most,
  // so that a Ctrl-C waits no longer and the frame hears of a long step now and then.
  int Remaining(Clock::time_point deadline) const {
    const Clock::time_point next = std::min(deadline, _LastStep + _Stall);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 100));
  }
  // False at the deadline, and at once when the host's work is asked to stop (Ctrl-C).
  bool Wait(Clock::time_point deadline) {
    if (!_Stopped && KORWorkStop::Requested()) _Stopped = true;
    if (_Stopped) return false;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) _TimedOut = true;
    else if (now - _LastStep >= _Stall) _Stalled = true;
    else return true;
    return false;
  }
  // The frame hears of each step forward, and of the time going by now and then.
  void Heard(short errors, short progress) {
    if (_Errors >= 0 && errors) DrainErrors();
    if (_Progress >= 0 && progress) DrainProgress();
    if (!_Stopped && Clock::now() - _LastReport >= std::chrono::milliseconds(250)) Tell();
  }
  void Tell() {
    _LastReport = Clock::now();
    if (!_Report(_Status)) _Stopped = true;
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
  // Each whole line a report; a step forward restarts the stall time. Lines the importer does
  // not write are passed over.
  void DrainProgress() {
    char buffer[4096];
    const ssize_t n = ::read(_Progress, buffer, sizeof buffer);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) return;
      ::close(_Progress);
      _Progress = -1;
      return;
    }
    _ProgressText.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; (end = _ProgressText.find('\n')) != std::string::npos; _ProgressText.erase(0, end + 1)) {
      KORImportStatus status;
      if (!KORImportParseStatusLine(std::string_view(_ProgressText).substr(0, end), status)) continue;
      if (!KORImportStatusAdvanced(_Status, status)) continue;
      _Status = status;
      _LastStep = Clock::now();
      if (!_Stopped) Tell();
    }
    if (_ProgressText.size() > kKeptErrorBytes) _ProgressText.clear();  // no line of its own
  }
  void CloseOutput() {
    if (_Output >= 0) ::close(_Output);
    _Output = -1;
  }

  Clock::duration _Stall;
  std::function<bool(const KORImportStatus&)> _Report;
  pid_t _Pid = -1;
  int _Output = -1, _Errors = -1, _Progress = -1;
  bool _TimedOut = false, _Stalled = false, _Stopped = false;
  std::string _ErrorText, _ProgressText;
  KORImportStatus _Status;
  Clock::time_point _LastStep, _LastReport;
};

std::string Seconds(std::chrono::seconds s) { return std::to_string(s.count()) + " s"; }

// A whole number of seconds above 0 from the environment, else 0.
std::chrono::seconds SecondsSetting(const char* name) {
  if (const char* set = KORGetEnv(name); set && *set) {
    char* end = nullptr;
    const long long value = std::strtoll(set, &end, 10);
    if (end && *end == '\0' && value > 0 && value <= 1'000'000) return std::chrono::seconds(value);
  }
  return std::chrono::seconds(0);
}

}  // namespace

std::string KORImportProgram() {
  if (const char* set = KORGetEnv("KOR_IMPORTER"); set && *set) return set;
  return ProgramBesideLibrary();
}

std::chrono::seconds KORImportDeadline() {
  const std::chrono::seconds set = SecondsSetting("KOR_IMPORT_TIMEOUT");
  return set.count() ? set : std::chrono::seconds(600);
}

std::chrono::seconds KORImportStallSetting() { return SecondsSetting("KOR_IMPORT_STALL_TIMEOUT"); }

std::chrono::seconds KORImportStallTime(KORImportFormat format, std::uint64_t fileBytes) {
  // The longest stretches without a step, on a STEP file of 167 MB on a busy machine: 12 s from
  // the end of the file to the first entity translated, at 14 MB a second. The mesh library takes
  // a 3MF archive apart and parses its XML whole at about 2 MB of the archive a second. The
  // allowance is four times that.
  const std::uint64_t bytesPerSecond = format == KORImportFormat::ThreeMf ? 500'000 : 4'000'000;
  return std::chrono::seconds(20 + fileBytes / bytesPerSecond);
}

bool KORImportRunChild(const KORImportRequest& request, KORImportedProduct& product, std::string& problem) {
  product = {};
  const std::string program = KORImportProgram();
  if (program.empty()) {
    problem = "the importer korimport is not installed beside the host library (KOR_IMPORTER names another)";
    return false;
  }
  const char* kind = KORImportFormatName(request.Format);
  std::error_code ec;
  const std::uint64_t fileBytes = std::filesystem::file_size(request.Path, ec);
  const std::chrono::seconds stall =
      request.Stall.count() ? request.Stall : KORImportStallTime(request.Format, ec ? 0 : fileBytes);
  const auto start = Clock::now();
  const auto deadline = start + request.Deadline;
  KORImportProgressReport report;
  report.File = std::filesystem::path(request.Path).filename().string();
  report.Kind = kind;
  report.FileBytes = ec ? 0 : fileBytes;
  Child child(stall, [&](const KORImportStatus& status) {
    report.Status = status;
    report.Elapsed = Clock::now() - start;
    return KORImportProgressHook::Report(report);
  });
  if (!child.Start(program,
                   {request.Path, "--format", KORImportFormatKey(request.Format), "--deflection",
                    std::to_string(request.LinearDeflection), "--angle", std::to_string(request.AngularDeflection)},
                   problem))
    return false;
  std::string broken;
  const bool read = KORImportDraftStream::Read(
      [&](char* into, std::size_t size) { return child.Read(into, size, deadline); }, product, broken);
  int status = 0;
  const bool finished = !child.Ended() && child.Finish(deadline, status);
  if (!finished) {
    product = {};
    const std::string reading = std::string("reading the ") + kind + " file";
    if (child.Stopped())
      problem = reading + " was stopped";  // the host's own word: it tells what it means
    else if (child.Stalled())
      problem = reading + " made no progress for " + Seconds(stall) + " while " +
                KORImportPhaseText(child.Status().Phase) +
                ", so it was stopped: the reader is stuck on this file, which is likely damaged "
                "(KOR_IMPORT_STALL_TIMEOUT sets the time allowed)";
    else
      problem = reading + " took longer than " + Seconds(request.Deadline) +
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
