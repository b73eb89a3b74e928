/*
 * Loads the module through KORModuleLoader, looks up its version function by name and joins the
 * module's name, version and path into one line; a failed load or a missing function is told in
 * that line too.
 */
#include "host/app/cli/KorhostModuleVersion.h"

#include "host/frame/headers/KORModuleLoader.h"

namespace {

constexpr const char* kModule = "LUMPublishCommon";

}  // namespace

std::string KorhostModuleVersionLine() {
  std::string message;
  if (KORModuleLoader::Load(kModule, message) < 0) return std::string("module ") + kModule + ": not loaded (" + message + ")";
  using VersionFunction = const char* (*)();
  const auto version = reinterpret_cast<VersionFunction>(KORModuleLoader::Symbol(kModule, "LUMPublishCommonVersion"));
  return std::string("module ") + kModule + " " + (version ? version() : "(of a version that does not say it)") + ", " +
         KORModuleLoader::PathOf(kModule);
}
