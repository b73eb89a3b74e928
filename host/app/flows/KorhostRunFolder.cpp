#include "host/app/flows/KorhostRunFolder.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

KorhostRunFolder::KorhostRunFolder() {
  if (const char* set = std::getenv("KORTemp"); set && *set) {
    _Path = set;
    return;
  }
  std::vector<std::string> parents;
  if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) parents.emplace_back(tmp);
  parents.emplace_back("/tmp");
  for (const std::string& parent : parents) {
    std::string pattern = parent + "/korhost-XXXXXX";
    if (!mkdtemp(pattern.data())) continue;  // made 0700
    _Path = pattern;
    _Private = true;
    setenv("KORTemp", _Path.c_str(), 1);
    return;
  }
}

KorhostRunFolder::~KorhostRunFolder() {
  if (!_Private) return;
  unsetenv("KORTemp");
  std::error_code ec;
  std::filesystem::remove_all(_Path, ec);
}
