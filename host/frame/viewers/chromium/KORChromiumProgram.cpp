/*
 * Finds the executable to run and answers its path, or an empty string. The choice goes by
 * precedence and stops at the first name that is set: a configured program or KOR_CHROMIUM is
 * looked up alone, with no falling back to another browser when it is not found. Only when neither
 * is set do visibility and the known shell binaries decide.
 */
#include "host/frame/viewers/chromium/KORChromiumProgram.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

bool IsExecutableFile(const std::string& path) {
  std::error_code ec;
  // access alone would also accept a directory, whose execute bit means it may be entered. The
  // error code keeps a failed look from throwing.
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

}  // namespace

std::string KORChromiumProgram(const std::string& configured, bool visible) {
  return KORChromiumProgram(configured, visible, kKORChromiumShellBinaries);
}

std::string KORChromiumProgram(const std::string& configured, bool visible,
                               const std::vector<std::string>& shellBinaries) {
  if (!configured.empty()) return SearchPath(configured);
  const char* setting = std::getenv("KOR_CHROMIUM");
  if (setting && *setting) return SearchPath(setting);
  if (!visible) {
    for (const std::string& binary : shellBinaries)
      if (IsExecutableFile(binary)) return binary;
    const std::string shell = SearchPath(kKORChromiumHeadlessShell);
    if (!shell.empty()) return shell;
  }
  return SearchPath(kKORChromiumFullBrowser);
}

std::string KORChromiumProgramName(const std::string& executable) {
  return std::filesystem::path(executable).filename().string();
}
