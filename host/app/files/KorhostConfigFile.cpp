#include "host/app/files/KorhostConfigFile.h"

#include <fstream>

#include <CLI/CLI.hpp>

#include "host/app/files/KorhostFolders.h"

std::filesystem::path KorhostConfigFile::DefaultPath() {
  const std::filesystem::path folder = KorhostConfigFolder();
  return folder.empty() ? folder : folder / "config.toml";
}

std::optional<KorhostConfigFile> KorhostConfigFile::Read(const std::filesystem::path& path, std::string& problem) {
  KorhostConfigFile file;
  file.path = path.empty() ? DefaultPath() : path;
  problem.clear();
  std::error_code ec;
  if (file.path.empty() || !std::filesystem::exists(file.path, ec)) return file;
  std::ifstream in(file.path);
  if (!in || !std::filesystem::is_regular_file(file.path, ec)) {
    problem = "cannot read the config file " + KorhostShownPath(file.path);
    return std::nullopt;
  }
  file.found = true;
  std::vector<CLI::ConfigItem> items;
  try {
    items = CLI::ConfigTOML().from_config(in);
  } catch (const CLI::Error& e) {
    problem = "the config file " + KorhostShownPath(file.path) + " cannot be read: " + e.what();
    return std::nullopt;
  }
  for (const CLI::ConfigItem& item : items) {
    // CLI11 marks where a section begins and ends with items of these names; an empty section
    // is a profile all the same.
    if (item.name == "++" && item.parents.size() == 1) file.profiles[item.parents.front()];
    if (item.name == "++" || item.name == "--") continue;
    if (item.parents.size() > 1) {
      problem = "the config file " + KorhostShownPath(file.path) + " has a section [" + item.fullname().substr(0, item.fullname().rfind('.')) +
                "]: profiles hold settings, not sections";
      return std::nullopt;
    }
    const std::string profile = item.parents.empty() ? "default" : item.parents.front();
    file.profiles[profile].push_back({item.name, item.inputs});
  }
  return file;
}

std::vector<std::string> KorhostConfigFile::ProfileNames() const {
  std::vector<std::string> names;
  for (const auto& [name, settings] : profiles) names.push_back(name);
  return names;
}
