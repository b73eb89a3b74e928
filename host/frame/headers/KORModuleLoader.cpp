#include "host/frame/headers/KORModuleLoader.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

#include <LUMPublishCommon/platform/KORSysEnvironment.h>

namespace KORModuleLoader {
namespace {

// Module name -> handle. Modules stay loaded: their classes may be alive until the end.
std::map<std::string, void*>& Loaded() {
  static auto* loaded = new std::map<std::string, void*>;
  return *loaded;
}

bool IsPlainModuleName(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '-';
  });
}

std::string HostLibraryFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&ModulePath), &info) || !info.dli_fname) return {};
  return std::filesystem::path(info.dli_fname).parent_path().string();
}

// Code that someone else could have replaced is not run: the module file and its folder belong to
// this user or to root and are writable by nobody else. Answers why not, or "" when trusted.
std::string WhyUntrusted(const std::filesystem::path& candidate) {
  std::error_code error;
  const std::filesystem::path file = std::filesystem::canonical(candidate, error);
  if (error) return "its real path cannot be found (" + error.message() + ")";
  for (const std::filesystem::path& part : {file, file.parent_path()}) {
    const char* what = part == file ? "the module file" : "its folder";
    struct stat info {};
    if (::stat(part.c_str(), &info) != 0) return std::string(what) + " '" + part.string() + "' cannot be examined";
    if (info.st_uid != ::geteuid() && info.st_uid != 0)
      return std::string(what) + " '" + part.string() + "' belongs to another user (uid " + std::to_string(info.st_uid) +
             "); modules are loaded only from files and folders of this user or root";
    if (info.st_mode & (S_IWGRP | S_IWOTH))
      return std::string(what) + " '" + part.string() +
             "' can be written by other users; remove their write permission (chmod go-w) to load it";
  }
  return {};
}

}  // namespace

std::vector<std::string> ModulePath() {
  std::vector<std::string> folders;
  const char* setting = KORGetEnv("KOR_MODULE_PATH");
  if (setting && *setting) {
    std::string rest = setting;
    for (std::size_t start = 0; start <= rest.size();) {
      const std::size_t end = std::min(rest.find(':', start), rest.size());
      // Only absolute folders: an empty or relative entry would load code from wherever the
      // host happens to be started.
      if (end > start && rest[start] == '/') folders.push_back(rest.substr(start, end - start));
      start = end + 1;
    }
  }
  if (folders.empty()) {
    const std::string own = HostLibraryFolder();
    if (!own.empty()) folders.push_back(own);
  }
  return folders;
}

bool IsLoaded(const std::string& moduleName) { return Loaded().count(moduleName) != 0; }

HRESULT Load(const std::string& moduleName, std::string& message) {
  if (IsLoaded(moduleName)) return S_OK;
  if (!IsPlainModuleName(moduleName)) {
    message = "\"" + moduleName + "\" is not a module name";
    return E_INVALIDARG;
  }
  const std::string file = "lib" + moduleName + ".so";
  const std::vector<std::string> folders = ModulePath();
  std::string searched, lastError;
  for (const std::string& folder : folders) {
    searched += (searched.empty() ? "" : ", ") + folder;
    const std::filesystem::path candidate = std::filesystem::path(folder) / file;
    std::error_code error;
    if (!std::filesystem::is_regular_file(candidate, error)) continue;
    // An untrusted copy early in the path is refused, not passed over for a later one: the person
    // learns that it is there.
    if (const std::string why = WhyUntrusted(candidate); !why.empty()) {
      message = "refusing to load " + candidate.string() + ": " + why;
      return E_FAIL;
    }
    // Dependencies resolve now, so a module with a missing symbol fails here and not later,
    // in the middle of a command.
    if (void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      Loaded()[moduleName] = handle;
      return S_OK;
    }
    const char* why = dlerror();
    lastError = why ? why : "unknown reason";
  }
  message = file + " was not found in the module path (" + (searched.empty() ? "no folder" : searched) + ")";
  if (!lastError.empty()) message = file + " could not be loaded: " + lastError;
  return E_FAIL;
}

}  // namespace KORModuleLoader
