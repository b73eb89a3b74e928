#include "host/app/cli/KorhostVersion.h"

#include "host/frame/headers/KORModuleLoader.h"

#ifndef KORHOST_VERSION
#define KORHOST_VERSION "0"
#endif

namespace {

constexpr const char* kModule = "LUMPublishCommon";

}  // namespace

std::string KorhostVersionText() {
  std::string text = std::string("korhost ") + KORHOST_VERSION + "\n";
  std::string message;
  if (KORModuleLoader::Load(kModule, message) < 0) return text + "module " + kModule + ": not loaded (" + message + ")";
  using VersionFunction = const char* (*)();
  const auto version = reinterpret_cast<VersionFunction>(KORModuleLoader::Symbol(kModule, "LUMPublishCommonVersion"));
  return text + "module " + kModule + " " + (version ? version() : "(of a version that does not say it)") + ", " +
         KORModuleLoader::PathOf(kModule);
}
