#pragma once
#include <fstream>
#include <string>

// Peak memory of this process as Linux reports it in /proc/self/status.

// A line "Name:   123 kB" of /proc/self/status, in kB; -1 when missing.
inline long StatusKiB(const char* name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(name) + ":";
  while (std::getline(status, line))
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
  return -1;
}

// From here the peak mark (VmHWM) counts again from the resident size ("5" resets it to VmRSS).
inline void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }
