// korhost's command line as a person types it: options before or after the command, one meaning
// per word, help that is the same everywhere and lists every variable the code reads, and "did
// you mean" for a word it does not know.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <gmock/gmock.h>

#include "host/app/cli/KorhostDuration.h"
#include "tests/korhost/KorhostFixture.h"
#include "tests/support/TempDir.h"

using testing::HasSubstr;
using testing::Not;

namespace {

const std::vector<std::string> kCommands = {"login", "types", "upload", "edit", "objects", "share", "publish", "run",
                                            "help"};

// The names of korhost help environment's list: "  NAME, NAME   meaning" lines.
std::set<std::string> EnvironmentNames(const std::string& help) {
  std::set<std::string> names;
  const size_t start = help.starts_with("Environment:\n") ? 0 : help.find("\nEnvironment:\n");
  if (start == std::string::npos) return names;
  std::istringstream lines(help.substr(help.find('\n', start + 1) + 1));
  std::string line;
  while (std::getline(lines, line) && !line.empty()) {
    if (!line.starts_with("  ") || line.starts_with("   ")) continue;  // a continued meaning
    const std::string head = line.substr(2, line.find("  ", 2) - 2);
    std::istringstream list(head);
    std::string name;
    while (std::getline(list, name, ',')) names.insert(name.substr(name.find_first_not_of(' ')));
  }
  return names;
}

// Every variable the host, the module and the consumer module read by name.
std::set<std::string> VariablesReadByTheCode() {
  std::set<std::string> names;
  for (const char* folder : {"LUMPublishCommon", "host", "examples/LUMPublishOnQOLOERCom", "platform"}) {
    const std::filesystem::path root = std::filesystem::path(LUM_SOURCE_DIR) / folder;
    if (!std::filesystem::exists(root)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      const auto extension = entry.path().extension();
      if (extension != ".cpp" && extension != ".h") continue;
      std::ifstream in(entry.path());
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // getenv("NAME"), KORGetEnv("NAME") and the HTTP settings' ReadNumber("NAME", ...).
      for (const std::string call : {"getenv(\"", "KORGetEnv(\"", "ReadNumber(\""})
        for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
          const size_t start = at + call.size();
          const size_t end = text.find_first_not_of(
              "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_", start);
          if (end != std::string::npos && end > start && text[end] == '"') names.insert(text.substr(start, end - start));
        }
    }
  }
  return names;
}

TEST(KorhostHelp, TheEnvironmentListsEveryVariableTheCodeReads) {
  const KorhostRun help = RunKorhost({"help", "environment"}, {});
  ASSERT_EQ(help.exitStatus, 0);
  const std::set<std::string> listed = EnvironmentNames(help.out);
  const std::set<std::string> read = VariablesReadByTheCode();
  ASSERT_GT(read.size(), 20u) << "the sources were not found";
  for (const std::string& name : read) EXPECT_TRUE(listed.count(name)) << name << " is read but not in korhost help environment";

  // Each command's list is the part of the one list that changes it: together they are the whole.
  std::set<std::string> together;
  for (const std::string& command : kCommands) {
    SCOPED_TRACE(command);
    const KorhostRun sub = RunKorhost({"help", "environment", command}, {});
    ASSERT_EQ(sub.exitStatus, 0);
    const std::set<std::string> names = EnvironmentNames(sub.out);
    EXPECT_FALSE(names.empty());
    for (const std::string& name : names) EXPECT_TRUE(listed.count(name)) << name;
    together.insert(names.begin(), names.end());
    // The command's help points there, with the count, instead of listing them.
    const KorhostRun own = RunKorhost({command, "--help"}, {});
    EXPECT_THAT(own.out, HasSubstr("Environment: korhost help environment " + command + " lists the " +
                                   std::to_string(names.size()) + " variables"));
  }
  EXPECT_EQ(together, listed);

  const auto namesOf = [](const std::string& command) {
    return EnvironmentNames(RunKorhost({"help", "environment", command}, {}).out);
  };
  const auto shareNames = namesOf("share");
  for (const char* name : {"TQOLOER_FORCED_URL", "KOR_HTTP_MIN_UPLOAD_RATE", "_QOLO_ACTIVATE_NEW_UI", "QOLO_INTERNAL_SHARE_URL",
                           "KOR_URL_VIEWER", "ODT_DONT_OPEN_URL", "KOR_TRACE", "KOR_CHROMIUM"})
    EXPECT_TRUE(shareNames.count(name)) << name;
  const auto uploadNames = namesOf("upload");
  EXPECT_TRUE(uploadNames.count("KOR_HTTP_MIN_UPLOAD_RATE"));
  for (const char* name : {"KOR_CHROMIUM", "KOR_MODULE_PATH", "_QOLO_ACTIVATE_NEW_UI"}) EXPECT_FALSE(uploadNames.count(name)) << name;
  EXPECT_TRUE(namesOf("publish").count("QOLOER_COMMUNITY_ID"));
}

// A command's help: what it does and its usage, its own options, examples, then the global ones.
TEST(KorhostHelp, EachCommandsHelpTeachesInOneOrder) {
  for (const std::string& command : kCommands) {
    SCOPED_TRACE(command);
    const KorhostRun help = RunKorhost({command, "--help"}, {});
    ASSERT_EQ(help.exitStatus, 0);
    EXPECT_THAT(help.out, testing::StartsWith("korhost " + command + ": "));
    EXPECT_THAT(help.out, testing::ContainsRegex("^[^\n]*\nUsage: korhost " + command + "[ \n]"));
    const size_t options = help.out.find("\nOptions:\n");
    const size_t examples = help.out.find("\nExamples:\n  korhost " + command);
    const size_t globals = help.out.find("\nGlobal options (before or after the command):\n");
    EXPECT_LT(options, examples);
    EXPECT_LT(examples, globals);
    EXPECT_NE(globals, std::string::npos);
    for (const char* word : {"--server", "--cas", "--json", "--quiet", "--verbose", "--password-stdin"})
      EXPECT_THAT(help.out.substr(globals), HasSubstr(word));
    // korhost help COMMAND is the same text.
    EXPECT_EQ(RunKorhost({"help", command}, {}).out, help.out);
  }
  const KorhostRun share = RunKorhost({"share", "--help"}, {});
  EXPECT_THAT(share.out, HasSubstr("\nUsage: korhost share PRODUCT_FILE --select NAME... [OPTIONS]\n"));
  EXPECT_THAT(share.out, HasSubstr("--platform-instance ADDRESS"));

  // The usage line of korhost alone is that of korhost --help, and both list every command.
  const KorhostRun alone = RunKorhost({}, {});
  const KorhostRun help = RunKorhost({"--help"}, {});
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_THAT(help.out, testing::StartsWith(alone.out));
  EXPECT_THAT(alone.out, HasSubstr("\nUsage: korhost COMMAND [OPTIONS]\n"));
  EXPECT_THAT(help.out, HasSubstr("Exit status"));

  const KorhostRun unknown = RunKorhost({"help", "shrae"}, {});
  EXPECT_EQ(unknown.exitStatus, 2);
  EXPECT_THAT(unknown.err, HasSubstr("korhost help knows no topic \"shrae\"; did you mean \"share\"?"));
}

TEST(KorhostHelp, VersionCommandListAndDidYouMean) {
  const KorhostRun version = RunKorhost({"--version"}, {});
  EXPECT_EQ(version.exitStatus, 0);
  // korhost's own version, then the module's as the host loads it from the module path.
  EXPECT_THAT(version.out, testing::MatchesRegex("korhost [0-9]+[.][0-9]+[.][0-9]+\n"
                                                 "module LUMPublishCommon [0-9]+[.][0-9]+[.][0-9]+, /.*/libLUMPublishCommon[.]so.*\n"));
  const TempDir empty;
  const KorhostRun noModule = RunKorhost({"--version"}, {{"KOR_MODULE_PATH", empty.str()}});
  EXPECT_EQ(noModule.exitStatus, 0);
  EXPECT_THAT(noModule.out, HasSubstr("\nmodule LUMPublishCommon: not loaded (libLUMPublishCommon.so was not found in "
                                      "the module path ("));

  const KorhostRun alone = RunKorhost({}, {});
  EXPECT_EQ(alone.exitStatus, 2);
  for (const std::string& command : kCommands) EXPECT_THAT(alone.out, HasSubstr("\n  " + command + " "));
  EXPECT_THAT(alone.out, Not(HasSubstr("A subcommand is required")));

  struct Case {
    std::vector<std::string> arguments;
    std::string sentence;
  };
  const std::vector<Case> cases = {
      {{"shre", "bicycle.json"}, "korhost has no command \"shre\"; did you mean \"share\"?"},
      {{"upload", "f.kvmd", "--comunity", "1001"}, "korhost upload has no option --comunity; did you mean \"--community\"?"},
      {{"share", "--selct=x"}, "korhost share has no option --selct; did you mean \"--select\"?"},
      {{"login", "--jsn"}, "korhost login has no option --jsn; did you mean \"--json\"?"},
  };
  for (const Case& c : cases) {
    const KorhostRun run = RunKorhost(c.arguments, {});
    EXPECT_EQ(run.exitStatus, 2) << c.sentence;
    EXPECT_THAT(run.err, HasSubstr("korhost: error: " + c.sentence));
    EXPECT_EQ(run.out, "");
  }
}

TEST(KorhostDuration, TheFormsPeopleTypeAndNothingElse) {
  const std::vector<std::pair<std::string, std::optional<int>>> cases = {
      {"90", 90},         {"90s", 90},        {"2m", 120},        {"2min", 120},      {"1h", 3600},
      {"1m30s", 90},      {"0", std::nullopt}, {"0s", std::nullopt}, {"-5", std::nullopt}, {"", std::nullopt},
      {"1.5", std::nullopt}, {"5x", std::nullopt}, {"s", std::nullopt}, {"30 s", std::nullopt}, {"1 2", std::nullopt},
      {"9999999999", std::nullopt}};
  for (const auto& [text, seconds] : cases) EXPECT_EQ(KorhostParseDuration(text), seconds) << "\"" << text << "\"";
}

TEST(KorhostCommandLine, TheSameMistakeIsRefusedAlikeByEveryCommand) {
  const std::string missing = "/nonexistent/bicycle.json";
  const std::string bicycle = std::string(LUM_SOURCE_DIR) + "/resources/products/bicycle.json";
  struct Case {
    std::vector<std::string> arguments;
    std::string sentence;
  };
  const std::vector<Case> cases = {
      {{"share", missing, "--select", "x"}, "File does not exist: " + missing},
      {{"publish", missing, "--select", "x"}, "File does not exist: " + missing},
      {{"upload", missing, "--community", "1001"}, "File does not exist: " + missing},
      {{"objects", missing}, "File does not exist: " + missing},
      {{"share", bicycle, "--select", "x", "--timeout", "0"}, "\"0\" is no positive duration"},
      {{"share", bicycle, "--select", "x", "--timeout=-5"}, "\"-5\" is no positive duration"},
      {{"publish", bicycle, "--select", "x", "--timeout", "1x"}, "\"1x\" is no positive duration"},
      {{"edit", "10004", "--community", "1001", "--type", "3d_model"},
       "korhost edit needs --title and --description: the server's edit sets the type, the title and the description "
       "together"},
      {{"edit", "10004", "--community", "1001", "--type", "3d_model", "--title", ""}, "korhost edit needs --description"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
    const KorhostRun run = RunKorhost(c.arguments, {{"TQOLOER_URL", "http://127.0.0.2:1/"}, {"TQOLOER_CAS_URL", "http://127.0.0.1:1/"}});
    EXPECT_EQ(run.exitStatus, 2) << run.err;
    EXPECT_THAT(run.err, HasSubstr(c.sentence));
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(KorhostTest, GlobalOptionsWorkAfterTheCommandAndServerMeansTheCommunity) {
  // --server after the command is the community server, whatever TQOLOER_URL says.
  const KorhostRun after =
      Run({"login", "--server", server().communityUrl(), "-q"}, {{"TQOLOER_URL", "http://127.0.0.2:1/"}});
  EXPECT_EQ(after.exitStatus, 0) << after.err;
  EXPECT_EQ(after.out, "logged in to " + server().communityUrl() + "\n");
  EXPECT_EQ(after.err, "");

  const std::string file = dir().write("bracket.kvmd", "solid");
  const KorhostRun upload = Run({"upload", file, "--community", "1001", "--server", server().communityUrl(), "--json"},
                                {{"TQOLOER_URL", std::nullopt}});
  EXPECT_EQ(upload.exitStatus, 0) << upload.err;
  EXPECT_EQ(server().media().size(), 1u);

  // The page's choice of server has its own name; the old meaning of --server after share is gone.
  const KorhostRun shareHelp = RunKorhost({"share", "--help"}, {});
  EXPECT_THAT(shareHelp.out, HasSubstr("--platform-instance ADDRESS"));
  EXPECT_THAT(shareHelp.out, HasSubstr("--server ADDRESS            community server address"));
}

TEST_F(KorhostTest, WithoutTheCasAddressKorhostFollowsTheCommunitysRedirect) {
  const KorhostRun run = Run({"login"}, {{"TQOLOER_CAS_URL", std::nullopt}});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_THAT(run.err, HasSubstr("korhost: TQOLOER_CAS_URL is not set: using the CAS server " + server().casUrl() +
                                 " that the community server sends its logins to\n"));
}

TEST_F(KorhostTest, PasswordFromStandardInputAndTheHintNamesWhereItCameFrom) {
  const KorhostEnv noPassword = {{"KOR_LOGON_PASSWORD", std::nullopt}};
  const KorhostRun given = Run({"login", "--password-stdin"}, noPassword, {}, false, password() + "\n");
  EXPECT_EQ(given.exitStatus, 0) << given.err;
  EXPECT_EQ(given.out, "logged in to " + server().communityUrl() + "\n");

  const KorhostRun wrong = Run({"login", "--password-stdin"}, noPassword, {}, false, std::string("not-the-password\n"));
  EXPECT_EQ(wrong.exitStatus, 1);
  EXPECT_THAT(wrong.err, HasSubstr("refused the user name or password of demo (it says: \"Invalid credentials.\"); "
                                   "check KOR_LOGON_USER and the password given on standard input"));

  const KorhostRun empty = Run({"login", "--password-stdin"}, noPassword, {}, false, std::string());
  EXPECT_EQ(empty.exitStatus, 2);
  EXPECT_THAT(empty.err, HasSubstr("--password-stdin: standard input held no password line"));
}

}  // namespace
