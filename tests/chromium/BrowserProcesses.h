#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// Processes still alive from a browser: members of its process group, and any process whose
// command line names its profile directory (helpers that left the group).
std::vector<pid_t> BrowserProcessesLeft(pid_t group, const std::string& profile);
