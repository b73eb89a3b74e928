/*
 * Finds the resources folder and builds file paths in it. Folder tries its sources afresh on each
 * call, and PathOf puts a checked name under the result without testing that the file exists.
 */
#include "host/frame/window/KORFrmResources.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include <LUMPublishCommon/platform/KORSysEnvironment.h>

namespace KORFrmResources {
namespace {

std::string BesideLibrary() {
  Dl_info info{};
  // The address of Folder tells which loaded library this code is in; canonical then resolves
  // links, so the search starts from the library's real place.
  if (!dladdr(reinterpret_cast<void*>(&Folder), &info) || !info.dli_fname) return {};
  std::error_code ec;
  const auto library = std::filesystem::canonical(info.dli_fname, ec);
  if (ec) return {};
  const auto folder = library.parent_path() / KOR_RESOURCES_FROM_LIBRARY;
  return std::filesystem::is_directory(folder, ec) ? folder.string() : std::string();
}

}  // namespace

std::string Folder() {
  // A variable set to an empty text counts as not set.
  if (const char* set = KORGetEnv("KOR_RESOURCES"); set && *set) return set;
  if (std::string installed = BesideLibrary(); !installed.empty()) return installed;
#ifdef KOR_BUILD_RESOURCES
  return KOR_BUILD_RESOURCES;
#else
  return "resources";
#endif
}

std::string PathOf(const std::string& subFolder, const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\\') != std::string::npos)
    return {};
  return Folder() + "/" + subFolder + "/" + name;
}

}  // namespace KORFrmResources
