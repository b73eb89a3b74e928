#include "host/app/files/KorhostFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

std::filesystem::path Home() {
  if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir == '/') return entry->pw_dir;
  return {};
}

std::filesystem::path Folder(const char* variable, const char* underHome) {
  if (const char* value = std::getenv(variable); value && *value == '/') return std::filesystem::path(value) / "korhost";
  const std::filesystem::path home = Home();
  if (home.empty()) return {};
  return home / underHome / "korhost";
}

}  // namespace

std::filesystem::path KorhostConfigFolder() { return Folder("XDG_CONFIG_HOME", ".config"); }

std::filesystem::path KorhostStateFolder() { return Folder("XDG_STATE_HOME", ".local/state"); }

std::string KorhostShownPath(const std::filesystem::path& path) {
  const std::string home = Home().string();
  const std::string text = path.string();
  if (!home.empty() && home != "/" && text.starts_with(home + "/")) return "~" + text.substr(home.size());
  return text;
}
