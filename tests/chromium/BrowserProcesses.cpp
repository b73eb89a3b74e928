/*
 * Finds the browser's processes by scanning /proc and reads what the kernel tells of each one. The
 * tests take the ids from the scan, then view each process by its id. Nothing is held between the
 * two steps, so a process may end in between and its view then comes back empty.
 */
#include "tests/chromium/BrowserProcesses.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

std::vector<pid_t> BrowserProcessesLeft(pid_t group, const std::string& profile) {
  std::vector<pid_t> left;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = std::atoi(name.c_str());
    // Field 5 of stat is the process group; the command name before it may hold spaces.
    const std::string stat = ReadAll(entry.path() / "stat");
    // The last parenthesis counts, since the name may hold one too: "812 (a) b) S 1 800" gives
    // state S, parent 1, group 800.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 2));
    std::string state;
    long ppid = 0, pgrp = 0;
    fields >> state >> ppid >> pgrp;
    // A zombie has already ended and only waits to be reaped.
    if (state == "Z" || state == "X") continue;
    // Kernel threads have group 0, so a group of 0 must match nothing.
    const bool inGroup = group > 0 && pgrp == group;
    const bool namesProfile = !profile.empty() && ReadAll(entry.path() / "cmdline").find(profile) != std::string::npos;
    if (inGroup || namesProfile) left.push_back(pid);
  }
  return left;
}

namespace {

std::vector<std::string> SplitAtNul(const std::string& bytes) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t nul; (nul = bytes.find('\0', start)) != std::string::npos; start = nul + 1)
    parts.push_back(bytes.substr(start, nul - start));
  // Text after the last NUL is kept as well: "a\0b" gives "a" and "b".
  if (start < bytes.size()) parts.push_back(bytes.substr(start));
  return parts;
}

}  // namespace

ProcessView ViewProcess(pid_t pid) {
  ProcessView view;
  view.pid = pid;
  const std::filesystem::path dir = "/proc/" + std::to_string(pid);
  std::istringstream status(ReadAll(dir / "status"));
  for (std::string line; std::getline(status, line);) {
    std::istringstream fields(line);
    std::string key;
    fields >> key;
    if (key == "Uid:") {
      // Four ids in order: real, effective, saved and filesystem.
      for (long uid; fields >> uid;) view.uids.push_back(uid);
    } else if (key == "Gid:") {
      for (long gid; fields >> gid;) view.gids.push_back(gid);
    } else if (key == "Seccomp:") {
      fields >> view.seccomp;
    }
  }
  view.arguments = SplitAtNul(ReadAll(dir / "cmdline"));
  view.environment = SplitAtNul(ReadAll(dir / "environ"));
  return view;
}
