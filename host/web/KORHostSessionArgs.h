#pragma once
#include <optional>
#include <string>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

// The arguments of the host session that QRTSysTSGetArg answers. The host application sets them
// when it starts (korhost from its command line); tests set them directly. Thread-safe.
class ExportedByKORPlatform KORHostSessionArgs {
 public:
  static void Set(const std::string& name, const std::string& value);
  static void Remove(const std::string& name);
  static void Clear();
  static std::optional<std::string> Get(const std::string& name);
};
