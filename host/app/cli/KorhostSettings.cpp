/*
 * Works out the value of each korhost setting and where it came from. Resolve reads the config
 * file, picks a profile, checks its settings and then decides row by row between option, variable,
 * profile and default. Apply writes the outcome into the environment, while Value and Print only
 * read it. The rows of KorhostSettingRows tie this together: a row's key is the name used in the
 * profile and in the given options, and its variable or option may be null. Resolve has to run
 * before Apply, since it reads the same variables that Apply sets.
 */
#include "host/app/cli/KorhostSettings.h"

#include <algorithm>
#include <cstdlib>

#include "host/app/cli/KorhostClosest.h"
#include "host/app/files/KorhostConfigFile.h"
#include "host/app/files/KorhostFolders.h"
#include "host/web/KORUrl.h"

namespace {

constexpr const char* kProfileVariable = "KORHOST_PROFILE";

// An unset variable, an empty one and a null name all give empty text, so a row without a variable
// can be passed as it is.
std::string Env(const char* name) {
  const char* value = name ? std::getenv(name) : nullptr;
  return value ? value : "";
}

// A value a profile may hold for the key; empty when it may, else the sentence why not.
std::string CheckValue(const KorhostSettingRow& row, const std::string& value) {
  const std::string key = row.key;
  if ((key == "server" || key == "cas") && !KORParseUrl(value)) return "is not an http or https address: \"" + value + "\"";
  if (key == "simplification" && (value.size() != 1 || value[0] < '0' || value[0] > '3'))
    return "is the simplification mode 0, 1, 2 or 3, not \"" + value + "\"";
  if (key == "tolerance") {
    char* end = nullptr;
    const double mm = std::strtod(value.c_str(), &end);
    // *end is not the terminator when text follows the number, as in "0.1mm". The range is asked
    // as a negated "inside" because NaN fails both comparisons and is refused this way too.
    if (value.empty() || *end != '\0' || !(mm >= 0.001 && mm <= 100))
      return "is a length in mm from 0.001 to 100, not \"" + value + "\"";
  }
  if (value.empty()) return "is empty";
  return "";
}

}  // namespace

const std::vector<KorhostSettingRow>& KorhostSettingRows() {
  // Static, because the settings in effect keep pointers to these rows. Their order is also the
  // order Print shows.
  static const std::vector<KorhostSettingRow> rows = {
      {"server", "TQOLOER_URL", "--server", "community server address", "none, and korhost needs one"},
      {"cas", "TQOLOER_CAS_URL", "--cas", "CAS login server address",
       "the one the community server sends its logins to"},
      {"user", "KOR_LOGON_USER", "--user", "user name of the CAS sign-in", "asked on the terminal"},
      {"community", "QOLOER_COMMUNITY_ID", "--community", "community id of share, publish, upload and edit",
       "share: the page's first; the others need one"},
      {"content-type", nullptr, "--content-type", "content type of share, e.g. 3d_model", "the page's first"},
      {"simplification", "PUBLISH_TO_QOLO_COMPRESSION", nullptr, "simplification mode before an export, 0 to 3", "2"},
      {"browser", "KOR_CHROMIUM", nullptr, "the chromium program of the share panel", "chromium on the PATH"},
      {"tolerance", nullptr, "--tolerance",
       "largest distance in mm between a STEP, IGES or B-rep model's triangles and its surfaces (objects, share, "
       "publish)",
       "0.1, the host's 3D accuracy"},
  };
  return rows;
}

std::optional<KorhostSettings> KorhostSettings::Resolve(const std::map<std::string, std::string>& given,
                                                        const std::string& profile, std::string& problem) {
  KorhostSettings s;
  // A file that is not there can still give a result, with found false; it becomes a failure only
  // when a profile was asked for by name.
  std::optional<KorhostConfigFile> file = KorhostConfigFile::Read({}, problem);
  if (!file) return std::nullopt;
  s.file = file->path;
  s.fileFound = file->found;
  s.profiles = file->ProfileNames();
  const std::string shown = KorhostShownPath(s.file);

  if (!profile.empty()) {
    s.profile = profile;
    s.profileFrom = "option --profile";
  } else if (!Env(kProfileVariable).empty()) {
    s.profile = Env(kProfileVariable);
    s.profileFrom = std::string("variable ") + kProfileVariable;
  } else if (file->profiles.count("default")) {
    // Taken only when the file has it, so the lookup below cannot fail for it, while a profile
    // named by option or variable must exist.
    s.profile = "default";
    s.profileFrom = "default";
  }
  std::map<std::string, std::string> fromProfile;
  if (!s.profile.empty()) {
    const auto found = file->profiles.find(s.profile);
    if (found == file->profiles.end()) {
      problem = "there is no profile \"" + s.profile + "\" (" + s.profileFrom + ")";
      if (!file->found) {
        problem += ": the config file " + shown + " is not there";
        return std::nullopt;
      }
      const std::string near = KorhostDidYouMean(s.profile, s.profiles);
      problem += " in " + shown + (near.empty() ? "" : "; " + near);
      return std::nullopt;
    }
    std::vector<std::string> keys;
    for (const KorhostSettingRow& row : KorhostSettingRows()) keys.push_back(row.key);
    for (const KorhostConfigFile::Setting& setting : found->second) {
      const std::string where = "the profile " + s.profile + " of " + shown;
      // Asked before the lookup among the rows, which would answer only that there is no such
      // setting.
      if (setting.key == "password") {
        problem = where + " holds a password: korhost never reads one from a file (korhost login signs in once and "
                  "keeps the session; --password-stdin and KOR_LOGON_PASSWORD give one to a script)";
        return std::nullopt;
      }
      const auto row = std::find_if(KorhostSettingRows().begin(), KorhostSettingRows().end(),
                                    [&](const KorhostSettingRow& r) { return setting.key == r.key; });
      if (row == KorhostSettingRows().end()) {
        const std::string near = KorhostDidYouMean(setting.key, keys);
        problem = where + " has no setting \"" + setting.key + "\"" + (near.empty() ? "" : "; " + near);
        return std::nullopt;
      }
      if (setting.values.size() != 1) {
        problem = where + " gives " + setting.key + " more than one value";
        return std::nullopt;
      }
      if (const std::string wrong = CheckValue(*row, setting.values.front()); !wrong.empty()) {
        problem = "the " + setting.key + " of " + where + " " + wrong;
        return std::nullopt;
      }
      fromProfile[setting.key] = setting.values.front();
    }
  }

  for (const KorhostSettingRow& row : KorhostSettingRows()) {
    KorhostSettingInEffect e;
    e.row = &row;
    const auto option = given.find(row.key);
    // An option given with empty text counts as not given, and the next source decides.
    const bool optionGiven = option != given.end() && !option->second.empty();
    const auto profiled = fromProfile.find(row.key);
    const std::string forced = std::string(row.key) == "server" ? Env("TQOLOER_FORCED_URL") : "";
    if (!forced.empty()) {
      // The module takes the forced address whatever else is set.
      e.value = forced;
      e.from = "variable TQOLOER_FORCED_URL";
    } else if (optionGiven) {
      // The option's name goes into the text, so given must hold no value for simplification and
      // browser, whose rows have none.
      e.value = option->second;
      e.from = std::string("option ") + row.option;
    } else if (!Env(row.variable).empty()) {
      e.value = Env(row.variable);
      e.from = std::string("variable ") + row.variable;
    } else if (profiled != fromProfile.end()) {
      e.value = profiled->second;
      e.from = "profile " + s.profile;
    } else {
      // value stays empty, which makes Print show the row's fallback text.
      e.from = "default";
    }
    // What Apply has to write, which can differ from value. With TQOLOER_URL set and a server in
    // the profile it stays empty, as the variable already holds the winner; with --server as well
    // it takes the option. A forced address changes value alone. content-type and tolerance have
    // no variable, so Apply passes over theirs.
    if (optionGiven) e.toSet = option->second;
    else if (Env(row.variable).empty() && profiled != fromProfile.end()) e.toSet = profiled->second;
    s.settings.push_back(std::move(e));
  }
  return s;
}

// Empty text means an unknown key or a setting left at its default; the caller cannot tell the two
// apart.
std::string KorhostSettings::Value(const std::string& key) const {
  for (const KorhostSettingInEffect& e : settings)
    if (e.row->key == key) return e.value;
  return "";
}

// Overwrites a variable that is already set, which is how an option wins over it. Call it before
// code reads these variables and before other threads run, since setenv must not race with getenv.
void KorhostSettings::Apply() const {
  for (const KorhostSettingInEffect& e : settings)
    if (e.row->variable && !e.toSet.empty()) setenv(e.row->variable, e.toSet.c_str(), 1);
}

void KorhostSettings::Print(const KorhostResults& results) const {
  const std::string shown = KorhostShownPath(file);
  const std::string fileText = shown + (fileFound ? "" : " (not there)");
  // Without a profile both fields are null in the JSON, not empty text.
  results.Add({{"profile", profile.empty() ? nlohmann::json() : nlohmann::json(profile)},
               {"from", profileFrom.empty() ? nlohmann::json() : nlohmann::json(profileFrom)},
               {"file", file.string()}, {"file_found", fileFound}, {"profiles", profiles}},
              (profile.empty() ? "no profile in use"
               : profileFrom == "default" ? "profile default (no other asked for)"
                                          : "profile " + profile + " (" + profileFrom + ")") +
                  ", config file " + fileText + "\n");
  for (const KorhostSettingInEffect& e : settings) {
    // With no server set anywhere the line reads "default: none, and korhost needs one", and the
    // JSON has a null value with from "default".
    const std::string text =
        e.value.empty() ? "default: " + std::string(e.row->fallback) : KorhostPadded(e.value, 26) + "  from " + e.from;
    results.Add({{"setting", e.row->key}, {"value", e.value.empty() ? nlohmann::json() : nlohmann::json(e.value)},
                 {"from", e.from}},
                KorhostPadded(e.row->key, 16) + text + "\n");
  }
}
