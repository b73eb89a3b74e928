#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// Processes still alive from a browser: members of its process group, and any process whose
// command line names its profile directory (helpers that left the group).
std::vector<pid_t> BrowserProcessesLeft(pid_t group, const std::string& profile);

// What /proc shows of a process: its user and group ids (real, effective, saved, file system), whether a
// seccomp filter confines it (the sandbox of a renderer), its arguments and its environment.
struct ProcessView {
  pid_t pid = -1;
  std::vector<long> uids;
  std::vector<long> gids;  // real, effective, saved, file system
  int seccomp = -1;
  std::vector<std::string> arguments;
  std::vector<std::string> environment;  // NAME=VALUE
};
ProcessView ViewProcess(pid_t pid);
