#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/app/output/KorhostResults.h"

// korhost's settings and where each comes from. A setting is given by its option, else by its
// environment variable, else by the profile in use, else it keeps its default: option > variable >
// profile > default. A profile never changes what a variable means: it only sets, for this run,
// the variable the module (or the host) already reads, when the environment does not have it.
struct KorhostSettingRow {
  const char* key;       // its name in a profile
  const char* variable;  // the variable it is read from and a profile sets; nullptr: none
  const char* option;    // the option that wins over the rest; nullptr: none
  const char* meaning;
  const char* fallback;  // what holds when nothing sets it
};

// Every key a profile may hold, in the order korhost config shows them.
const std::vector<KorhostSettingRow>& KorhostSettingRows();

struct KorhostSettingInEffect {
  const KorhostSettingRow* row = nullptr;
  std::string value;  // empty: not set, the fallback holds
  std::string from;   // "option --server", "variable TQOLOER_URL", "profile work", "default"
  std::string toSet;  // what the run sets its variable to (an option's or the profile's value)
};

struct KorhostSettings {
  std::string profile;      // empty: none in use
  std::string profileFrom;  // "option --profile", "variable KORHOST_PROFILE", "default"
  std::filesystem::path file;
  bool fileFound = false;
  std::vector<std::string> profiles;  // every profile of the file
  std::vector<KorhostSettingInEffect> settings;

  // `given`: the options given on the command line, by key ("server" -> its value); `profile`
  // the one --profile names (empty: none). Nothing when the profile cannot be used, with
  // `problem` saying why in a sentence.
  static std::optional<KorhostSettings> Resolve(const std::map<std::string, std::string>& given,
                                                const std::string& profile, std::string& problem);

  // The value in effect (empty when not set).
  std::string Value(const std::string& key) const;
  // Sets, for this run, the variable of every setting that an option or the profile gave.
  void Apply() const;
  // korhost config: the profile in use and each setting with where it came from.
  void Print(const KorhostResults& results) const;
};
