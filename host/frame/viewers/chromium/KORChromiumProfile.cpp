#include "host/frame/viewers/chromium/KORChromiumProfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include "host/system/KORReadSmallFile.h"

namespace {

constexpr const char* kPrefix = "kor-chromium-";
constexpr const char* kOwnerNote = "owner";

// The start time of a process in clock ticks since boot (field 22 of its stat), which tells a
// process from a later one with the same id; empty when there is no such process.
std::string StartTime(pid_t pid) {
  const std::string stat = KORReadSmallFile("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  for (int i = 0; i < 20 && fields >> field; ++i) {
  }
  return fields ? field : std::string();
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

bool Running(pid_t pid) {
  const std::string stat = KORReadSmallFile("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z' && stat[close + 2] != 'X';
}

// A browser of a killed host may still run in its folder for a few seconds: it is ended first,
// so that it cannot write into the folder while it is removed.
void EndBrowsersIn(const std::string& folder) {
  const std::string marker = "--user-data-dir=" + folder + "/profile";
  std::vector<pid_t> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string command = KORReadSmallFile(entry.path().string() + "/cmdline");
    if (command.find(marker + '\0') == std::string::npos && command.find(marker + ' ') == std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    if (::kill(pid, SIGKILL) == 0) found.push_back(pid);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (pid_t pid : found)
    while (Running(pid) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

std::string TemporaryBase() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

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
    if (!OwnerGone(KORReadSmallFile(notePath))) continue;
    EndBrowsersIn(entry.path().string());
    std::error_code ignored;
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

bool KORChromiumProfile::Create(const KORChromiumIdentity& identity, std::string& error) {
  Remove();
  std::string base = TemporaryBase();
  // The browser's user must reach its profile; the host's temporary folder may be private.
  if (identity.switchUser && !KORUserCanReach(base, identity.uid, identity.gid, true)) {
    if (!KORUserCanReach("/tmp", identity.uid, identity.gid, true)) {
      error = "the browser runs as user " + identity.userName + ", who cannot reach the temporary folder " + base +
              " nor /tmp: set TMPDIR to a folder that user can reach";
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

void KORChromiumProfile::Remove() {
  if (_Folder.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(_Folder, ec);
  _Folder.clear();
}
