#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The person's config file, config.toml in korhost's config folder: named profiles of settings,
// one TOML section each; the keys before any section (or in [default]) are the profile "default".
// CLI11's own config reader reads it; which keys a profile may hold, and what they mean, is
// korhost's settings table (cli/KorhostSettings).
//
//   [work]
//   server = "https://community.example/"
//   user = "alice"
//   community = "1001"
struct KorhostConfigFile {
  struct Setting {
    std::string key;
    std::vector<std::string> values;  // one, unless the file gave a list
  };
  std::filesystem::path path;
  bool found = false;  // the file is there
  std::map<std::string, std::vector<Setting>> profiles;

  // Empty path: korhost's own file. Nothing when the file is there but cannot be read, with
  // `problem` saying why.
  static std::optional<KorhostConfigFile> Read(const std::filesystem::path& path, std::string& problem);
  static std::filesystem::path DefaultPath();

  std::vector<std::string> ProfileNames() const;
};
