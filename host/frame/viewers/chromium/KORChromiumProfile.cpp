#include "host/frame/viewers/chromium/KORChromiumProfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

#include "host/system/KORReadSmallFile.h"

namespace {

constexpr const char* kPrefix = "kor-chromium-";
constexpr const char* kOwnerNote = "owner";

// What /proc/PID/stat tells of a process: its state, its process group and its start time in
// clock ticks since boot (field 22), which tells a process from a later one with the same id.
struct ProcessStat {
  char state = 0;
  long group = 0;
  unsigned long long started = 0;
};

std::optional<ProcessStat> ReadStat(pid_t pid) {
  const std::string stat = KORReadSmallFile("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');  // the command name before it may hold anything
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(close + 1));
  ProcessStat out;
  std::string field;
  long parent = 0;
  if (!(fields >> out.state >> parent >> out.group)) return std::nullopt;
  for (int i = 0; i < 16 && fields >> field; ++i) {
  }
  if (!(fields >> out.started)) return std::nullopt;
  return out;
}

std::string StartTime(pid_t pid) {
  const auto stat = ReadStat(pid);
  return stat ? std::to_string(stat->started) : std::string();
}

std::string OwnerText() { return std::to_string(::getpid()) + " " + StartTime(::getpid()) + "\n"; }

// True when the note names a host process that has ended.
bool OwnerGone(const std::string& note) {
  std::istringstream in(note);
  long pid = 0;
  std::string started;
  if (!(in >> pid >> started) || pid <= 0) return false;  // not a note we wrote: leave it
  return StartTime(static_cast<pid_t>(pid)) != started;
}

bool Ended(const std::optional<ProcessStat>& stat) { return !stat || stat->state == 'Z' || stat->state == 'X'; }

// A browser of a killed host may still run in its folder for a few seconds: it is ended first, so
// that it cannot write into the folder while it is removed. Only the process group the host noted
// when it started the browser ("browser PID START") is ended: the members of the group the noted
// process leads, started with it or after it. When that id now belongs to a later process, the
// group is long gone and nothing is ended.
void EndNotedBrowser(const std::string& note) {
  const std::size_t line = note.find("\nbrowser ");
  if (line == std::string::npos) return;
  std::istringstream in(note.substr(line + 9));
  long leader = 0;
  unsigned long long started = 0;
  if (!(in >> leader >> started) || leader <= 1) return;
  if (const auto now = ReadStat(static_cast<pid_t>(leader)); now && now->started != started) return;
  std::vector<pid_t> members;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto pid = static_cast<pid_t>(std::stol(name));
    const auto stat = ReadStat(pid);
    if (Ended(stat) || stat->group != leader || stat->started < started) continue;
    if (::kill(pid, SIGKILL) == 0) members.push_back(pid);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (pid_t pid : members)
    while (!Ended(ReadStat(pid)) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

std::string TemporaryBase() {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp && *tmp ? tmp : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base;
}

// The browser makes its single-instance socket at
// <folder>/profile/org.chromium.Chromium.XXXXXX/SingletonSocket (its temporary folder is its
// profile), and the path of a socket holds at most sizeof(sun_path) - 1 bytes.
constexpr std::string_view kSocketPathBelowBase = "/kor-chromium-XXXXXX/profile/org.chromium.Chromium.XXXXXX/SingletonSocket";
constexpr std::size_t kLongestBase = sizeof(sockaddr_un::sun_path) - 1 - kSocketPathBelowBase.size();

}  // namespace

void KORChromiumProfile::RemoveAbandoned(const std::string& base) {
  const uid_t me = ::geteuid();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kPrefix, 0) != 0) continue;
    struct stat folder {}, note {};
    const std::string notePath = entry.path().string() + "/" + kOwnerNote;
    if (::lstat(entry.path().c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode) || folder.st_uid != me) continue;
    if (::lstat(notePath.c_str(), &note) != 0 || !S_ISREG(note.st_mode) || note.st_uid != me) continue;
    const std::string text = KORReadSmallFile(notePath);
    if (!OwnerGone(text)) continue;
    EndNotedBrowser(text);
    std::error_code ignored;
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

bool KORChromiumProfile::Create(const KORChromiumIdentity& identity, std::string& error) {
  Remove();
  std::string base = TemporaryBase();
  // The browser's socket must fit its path, and the browser's user must reach its profile: a
  // host's temporary folder that allows neither gives way to a folder of the host's own in /tmp.
  std::string why;
  if (base.size() > kLongestBase)
    why = "is too long for the browser's socket (at most " + std::to_string(kLongestBase) + " characters)";
  else if (identity.switchUser && !KORUserCanReach(base, identity.uid, identity.gid, true))
    why = "cannot be reached by the browser's user (" + identity.userName + ")";
  if (!why.empty()) {
    if (base == "/tmp" || (identity.switchUser && !KORUserCanReach("/tmp", identity.uid, identity.gid, true))) {
      error = "the temporary folder " + base + " " + why +
              ", and /tmp cannot take its place: set TMPDIR to a short folder every user can pass through";
      return false;
    }
    base = "/tmp";
  }
  RemoveAbandoned(base);

  std::string pattern = base + "/" + kPrefix + "XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    error = "cannot create a browser profile directory in " + base +
            ": check that the temporary directory exists and is writable";
    return false;
  }
  _Folder = pattern;
  const std::string profile = ProfileDirectory();
  const std::string notePath = _Folder + "/" + kOwnerNote;
  const int note = ::open(notePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  const std::string text = OwnerText();
  const bool noted = note >= 0 && ::write(note, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (note >= 0) ::close(note);
  bool made = noted && ::mkdir(profile.c_str(), 0700) == 0;
  if (made && identity.switchUser) {
    // The other user passes through the folder to its profile, and sees nothing else in it.
    made = ::chmod(_Folder.c_str(), 0711) == 0 && ::chown(profile.c_str(), identity.uid, identity.gid) == 0;
  }
  if (!made) {
    error = "cannot prepare the browser profile directory " + profile +
            ": check that the temporary directory is writable and allows changing owners";
    Remove();
    return false;
  }
  return true;
}

void KORChromiumProfile::NoteBrowser(pid_t pid) {
  if (_Folder.empty()) return;
  const int note = ::open((_Folder + "/" + kOwnerNote).c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  if (note < 0) return;
  const std::string text = "browser " + std::to_string(pid) + " " + StartTime(pid) + "\n";
  [[maybe_unused]] const ssize_t written = ::write(note, text.data(), text.size());
  ::close(note);
}

void KORChromiumProfile::Remove() {
  if (_Folder.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(_Folder, ec);
  _Folder.clear();
}
