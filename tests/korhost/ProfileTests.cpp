// Profiles of the config file: an option wins over its variable, a variable over the profile, the
// profile over the default; korhost config tells which gave each setting, and a profile really
// sets the module's variables for the run.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "tests/korhost/KorhostFixture.h"

using testing::HasSubstr;

namespace {

// Gives the cases a config file to write, an environment stripped of competing settings, and a
// reader for what korhost config reports.
class KorhostProfileTest : public KorhostTest {
 public:
  // Writes to the folder that Env names as XDG_CONFIG_HOME, so runs of this test find the file. A
  // second call replaces the text. The stream is a temporary, closed at the end of its statement,
  // so the file is complete before a run starts.
  void WriteConfig(const std::string& text) const {
    const std::filesystem::path folder = dir().path() / "config" / "korhost";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "config.toml") << text;
  }
  // No server, CAS or user in the environment: only what the case gives.
  static KorhostEnv Bare(KorhostEnv changes) {
    // emplace leaves an existing entry alone: a case that gives TQOLOER_URL keeps its value, while
    // the other names are marked for removal. Run then lays these over Env, which takes away the
    // fixture's addresses and user but leaves the password.
    for (const char* name : {"TQOLOER_URL", "TQOLOER_CAS_URL", "KOR_LOGON_USER", "TQOLOER_FORCED_URL",
                             "PUBLISH_TO_QOLO_COMPRESSION", "KOR_CHROMIUM"})
      changes.emplace(name, std::nullopt);
    return changes;
  }
  // korhost config --json: each setting's value (null: unset) and where it came from.
  std::map<std::string, std::pair<nlohmann::json, std::string>> Settings(const KorhostRun& run) {
    std::map<std::string, std::pair<nlohmann::json, std::string>> settings;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
      // With exceptions turned off, a line that is not JSON gives a discarded value, which is no
      // object, and is skipped. A line with a "setting" must also carry "value" and a text "from".
      const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
      if (object.is_object() && object.contains("setting"))
        settings[object["setting"]] = {object["value"], object["from"].get<std::string>()};
    }
    return settings;
  }
};

// The server above the first table belongs to the profile named default. The home profile leaves
// out cas, so a case can show a setting that nothing gives. Numbers written without quotes, such
// as 1 and 0.01, are expected back as the texts "1" and "0.01".
constexpr const char* kProfiles = R"(server = "http://127.0.0.2:1/default/"

[work]
server = "http://127.0.0.2:2/work/"
cas = "http://127.0.0.1:3/work/"
user = "alice"
community = "1003"
content-type = "document"
simplification = 1
browser = "/opt/chromium/chromium"
tolerance = 0.01

[home]
user = "bob"
)";

// Each case asks for the whole list of settings but checks one of them, both its value and the
// source named for it.
TEST_F(KorhostProfileTest, OptionWinsOverVariableOverProfileOverDefault) {
  WriteConfig(kProfiles);
  struct Case {
    std::vector<std::string> arguments;
    KorhostEnv env;
    std::string setting;
    nlohmann::json value;
    std::string from;
  };
  // The server rows add one source at a time: work alone gives port 2, TQOLOER_URL moves it to
  // port 4, and --server moves it to port 5. The choice of profile is ranked too: --profile home
  // beats KORHOST_PROFILE=work, so the user is bob and not alice.
  const std::vector<Case> cases = {
      {{}, {}, "server", "http://127.0.0.2:1/default/", "profile default"},
      {{"--profile", "work"}, {}, "server", "http://127.0.0.2:2/work/", "profile work"},
      {{"--profile", "work"}, {{"TQOLOER_URL", "http://127.0.0.2:4/"}}, "server", "http://127.0.0.2:4/", "variable TQOLOER_URL"},
      {{"--profile", "work", "--server", "http://127.0.0.2:5/"}, {{"TQOLOER_URL", "http://127.0.0.2:4/"}}, "server",
       "http://127.0.0.2:5/", "option --server"},
      // The module takes the forced address whatever the rest says; korhost follows it.
      {{"--server", "http://127.0.0.2:5/"}, {{"TQOLOER_FORCED_URL", "http://127.0.0.2:6/"}}, "server",
       "http://127.0.0.2:6/", "variable TQOLOER_FORCED_URL"},
      {{}, {{"KORHOST_PROFILE", "work"}}, "user", "alice", "profile work"},
      {{"--profile", "home"}, {{"KORHOST_PROFILE", "work"}}, "user", "bob", "profile home"},
      {{"--profile", "home"}, {}, "cas", nullptr, "default"},
      {{"--profile", "work"}, {{"KOR_LOGON_USER", "carol"}}, "user", "carol", "variable KOR_LOGON_USER"},
      {{"--profile", "work", "--user", "dave"}, {{"KOR_LOGON_USER", "carol"}}, "user", "dave", "option --user"},
      {{"--profile", "work"}, {}, "simplification", "1", "profile work"},
      {{"--profile", "work"}, {{"PUBLISH_TO_QOLO_COMPRESSION", "3"}}, "simplification", "3",
       "variable PUBLISH_TO_QOLO_COMPRESSION"},
      {{"--profile", "work"}, {{"QOLOER_COMMUNITY_ID", "1002"}}, "community", "1002", "variable QOLOER_COMMUNITY_ID"},
      {{"--profile", "work"}, {}, "browser", "/opt/chromium/chromium", "profile work"},
      {{"--profile", "work"}, {}, "content-type", "document", "profile work"},
      {{"--profile", "work"}, {}, "tolerance", "0.01", "profile work"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"config", "--json"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    // Names the arguments and the setting in a failure, since all cases share the lines below.
    SCOPED_TRACE(testing::PrintToString(arguments) + " " + c.setting);
    const KorhostRun run = Run(arguments, Bare(c.env));
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const auto settings = Settings(run);
    // Checked first because at() throws on a missing key; the assertion prints the run's output
    // instead.
    ASSERT_TRUE(settings.count(c.setting)) << run.out;
    EXPECT_EQ(settings.at(c.setting).first, c.value);
    EXPECT_EQ(settings.at(c.setting).second, c.from);
  }

  // For a person: the profile in use, and each setting with its source.
  const KorhostRun text = Run({"config", "--profile", "work"}, Bare({{"KOR_LOGON_USER", "carol"}}));
  EXPECT_THAT(text.out, testing::StartsWith("profile work (option --profile), config file "));
  // Exact spacing is part of the check: names fill 16 characters and values 28 here. The leading
  // line break ties each match to the start of a line.
  EXPECT_THAT(text.out, HasSubstr("\nserver          http://127.0.0.2:2/work/    from profile work\n"));
  EXPECT_THAT(text.out, HasSubstr("\nuser            carol                       from variable KOR_LOGON_USER\n"));
  EXPECT_THAT(text.out, HasSubstr("\nsimplification  1                           from profile work\n"));
  // The state folder is this test's own and nothing has signed in, so no session can be found.
  EXPECT_THAT(text.out, HasSubstr("no sign-in is kept for the CAS server http://127.0.0.1:3/"));
  // The names are expected as default, home, work, although the file puts work before home.
  EXPECT_EQ(Run({"config", "--profiles"}).out, "default\nhome\nwork\n");

  // The profile's tolerance meshes a STEP file finer: the bracket's line of the table differs.
  const auto bracketLine = [&](const std::vector<std::string>& arguments) {
    const KorhostRun run = Run(arguments, Bare({}));
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // Returns the table row with its leading line break, or an empty string if there is none. The
    // search for the row's end starts at at + 1, since starting at at would find that same break
    // and cut the row to nothing.
    const auto at = run.out.find("\nHinged bracket ");
    return at == std::string::npos ? std::string() : run.out.substr(at, run.out.find('\n', at + 1) - at);
  };
  const std::string step = std::string(LUM_SOURCE_DIR) + "/resources/models/bracket.step";
  const std::string fine = bracketLine({"objects", step, "--profile", "work"});
  // Needed besides the comparison below: a missing row would also differ from a found one and let
  // that check pass.
  EXPECT_FALSE(fine.empty());
  EXPECT_NE(fine, bracketLine({"objects", step}));
}

// The profile sets the variables the module and the host read, for this run only.
TEST_F(KorhostProfileTest, AProfileGivesTheRunItsServersUserAndCommunity) {
  // Written at run time because the server's addresses are known only once it is up. Bare removes
  // the variables for them and for the user, so the upload can succeed only through the profile;
  // the password still comes from Env.
  WriteConfig("[devserver]\nserver = \"" + server().communityUrl() + "\"\ncas = \"" + server().casUrl() +
              "\"\nuser = \"" + kUser + "\"\ncommunity = \"1002\"\n");
  const std::string file = dir().write("bracket.kvmd", "solid");
  const KorhostRun upload = Run({"upload", file, "--profile", "devserver", "-q"}, Bare({}));
  ASSERT_EQ(upload.exitStatus, 0) << upload.err;
  // Must hold before the first element is read.
  ASSERT_EQ(server().media().size(), 1u);
  EXPECT_EQ(server().media()[0].communityId, "1002");

  // The same profile, now chosen by variable. Its community is 1002, so finding 1001 on the newest
  // upload shows that the option won.
  const KorhostRun given = Run({"upload", file, "--community", "1001", "-q"}, Bare({{"KORHOST_PROFILE", "devserver"}}));
  ASSERT_EQ(given.exitStatus, 0) << given.err;
  EXPECT_EQ(server().media().back().communityId, "1001");

  // Without a profile there is no community to upload into.
  const KorhostRun none = Run({"upload", file});
  EXPECT_EQ(none.exitStatus, 2);
  EXPECT_THAT(none.err, HasSubstr("korhost upload needs a community: give --community ID"));
}

// Each case pairs a faulty config or profile name with part of the sentence korhost must print
// before it contacts the server.
TEST_F(KorhostProfileTest, AProfileKorhostCannotUseIsASentence) {
  struct Case {
    std::string config;
    std::vector<std::string> arguments;
    std::string sentence;
  };
  // The first four rows have a bad entry inside the chosen profile. The last two ask for a profile
  // that does not exist, once with a config file present and once with none.
  const std::vector<Case> cases = {
      {"[work]\nsevrer = \"http://127.0.0.2:1/\"\n", {"--profile", "work"}, "has no setting \"sevrer\"; did you mean \"server\"?"},
      {"[work]\npassword = \"secret\"\n", {"--profile", "work"}, "holds a password: korhost never reads one from a file"},
      {"[work]\nsimplification = 7\n", {"--profile", "work"}, "is the simplification mode 0, 1, 2 or 3, not \"7\""},
      {"[work]\ncas = \"ftp://127.0.0.1/\"\n", {"--profile", "work"}, "is not an http or https address: \"ftp://127.0.0.1/\""},
      {"[work]\nuser = \"a\"\n", {"--profile", "wrok"}, "there is no profile \"wrok\" (option --profile) in "},
      {"", {"--profile", "work"}, "there is no profile \"work\" (option --profile): the config file "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sentence);
    // Clears the previous case's file; otherwise the last case, which writes none, would still
    // find one.
    std::filesystem::remove_all(dir().path() / "config");
    if (!c.config.empty()) WriteConfig(c.config);
    std::vector<std::string> arguments = {"types"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    // Env's working addresses and user stay in place here, so a bad profile must be refused even
    // where a variable would have won over its entry.
    const KorhostRun run = Run(arguments);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_THAT(run.err, HasSubstr(c.sentence));
    // The server lives through the whole loop, so this count covers the earlier cases as well.
    EXPECT_EQ(server().requests().size(), 0u) << "a wrong profile sends nothing";
  }
}

}  // namespace
