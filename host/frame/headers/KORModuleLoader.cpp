#include "host/frame/headers/KORModuleLoader.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

#include <LUMPublishCommon/platform/KORSysEnvironment.h>

#include "host/frame/headers/KORModuleFile.h"

namespace KORModuleLoader {
namespace {

struct LoadedModule {
  void* handle = nullptr;
  std::string realPath;  // where the file checked and loaded lies
};

// Module name -> module. Modules stay loaded: their classes may be alive until the end.
std::map<std::string, LoadedModule>& Loaded() {
  static auto* loaded = new std::map<std::string, LoadedModule>;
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

std::string PathOf(const std::string& moduleName) {
  const auto found = Loaded().find(moduleName);
  return found == Loaded().end() ? std::string() : found->second.realPath;
}

void* Symbol(const std::string& moduleName, const char* symbol) {
  const auto found = Loaded().find(moduleName);
  return found == Loaded().end() || !symbol ? nullptr : dlsym(found->second.handle, symbol);
}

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
    const std::string candidate = (std::filesystem::path(folder) / file).string();
    KORModuleFile opened = KORModuleFile::Open(candidate);
    if (opened.outcome == KORModuleFile::Outcome::Missing) continue;
    // An untrusted copy early in the path is refused, not passed over for a later one: the person
    // learns that it is there.
    if (opened.outcome == KORModuleFile::Outcome::Refused) {
      message = "refusing to load " + candidate + ": " + opened.why;
      return E_FAIL;
    }
    // The very file checked, by its descriptor: the name is not looked up again. The descriptor
    // stays open while the module is loaded (for ever), so that no other file gets its number and
    // with it the name the dynamic linker knows the module by. Dependencies resolve now, so a
    // module with a missing symbol fails here and not later, in the middle of a command.
    const std::string byDescriptor = "/proc/self/fd/" + std::to_string(opened.fd);
    if (void* handle = dlopen(byDescriptor.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      opened.Take();
      Loaded()[moduleName] = {handle, opened.realPath};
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
