// korhost's command line as a person types it: options before or after the command, one meaning
// per word, help that is the same everywhere and lists every variable the code reads, and "did
// you mean" for a word it does not know.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <gmock/gmock.h>

#include "host/app/cli/KorhostDuration.h"
#include "tests/korhost/KorhostFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestServers.h"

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
    // A folder absent from this source tree is passed over; the minimum count in the test below
    // notices when too little was found.
    if (!std::filesystem::exists(root)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      const auto extension = entry.path().extension();
      if (extension != ".cpp" && extension != ".h") continue;
      std::ifstream in(entry.path());
      // The extra parentheses around the first iterator keep this from being parsed as a function
      // declaration.
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // getenv("NAME"), KORGetEnv("NAME") and the HTTP settings' ReadNumber("NAME", ...).
      for (const std::string call : {"getenv(\"", "KORGetEnv(\"", "ReadNumber(\""})
        for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
          const size_t start = at + call.size();
          const size_t end = text.find_first_not_of(
              "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_", start);
          // Only a whole literal counts: getenv("KOR_TRACE") gives KOR_TRACE, while an empty name,
          // or one followed by anything but the closing quote, is dropped. A name passed through a
          // variable is not seen by this search at all.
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

// Password forms sent to the CAS server, which a refused discovery must leave at none.
size_t PasswordsSent(devserver::DevServer& server) {
  size_t posts = 0;
  for (const auto& request : server.requests())
    if (request.role == "cas" && request.method == "POST") ++posts;
  return posts;
}

// Without TQOLOER_CAS_URL korhost follows the community's login redirect to its CAS server. The
// devserver's CAS server is on another host (127.0.0.1) than its community (127.0.0.2): korhost
// sends the password there only when the person says so on the terminal, and without one it
// refuses, saying what to set.
TEST_F(KorhostTest, WithoutTheCasAddressACasServerOnAnotherHostNeedsThePersonsWord) {
  const std::string cas = server().casUrl();  // http://127.0.0.1:PORT/
  const std::string host = cas.substr(7, cas.size() - 8);
  const KorhostEnv unset = {{"TQOLOER_CAS_URL", std::nullopt}};

  const KorhostRun script = Run({"login"}, unset);
  EXPECT_EQ(script.exitStatus, 2) << script.err;
  EXPECT_THAT(script.err, HasSubstr("korhost: error: TQOLOER_CAS_URL is not set, and the community server sends its "
                                    "sign-ins to a CAS server on another host, " + host +
                                    ", where korhost sends no password without your word: set TQOLOER_CAS_URL to the "
                                    "CAS server you sign in to (TQOLOER_CAS_URL=" + cas + " if it is that one)\n"));
  EXPECT_EQ(PasswordsSent(server()), 0u);

  const std::string question = "korhost: the community server " + server().communityUrl() +
                               " sends its sign-ins to a CAS server on another host, " + host + ". Send your password to " +
                               host + "? [y/N] ";
  int asked = 0;
  const auto answerWith = [&](const std::string& word) {
    return [&, word](const std::string& screen) -> std::optional<std::string> {
      const int times = static_cast<int>(std::count(screen.begin(), screen.end(), '?'));
      if (screen.find(question) == std::string::npos || times <= asked) return std::nullopt;
      asked = times;
      return word;
    };
  };
  asked = 0;
  const KorhostRun no = RunOnTerminal({"login"}, unset, answerWith("n"));
  EXPECT_EQ(no.exitStatus, 2) << no.out;
  EXPECT_EQ(asked, 1) << no.out;
  EXPECT_THAT(no.out, HasSubstr("korhost: error: the CAS server " + host + " was not accepted, nothing was sent to it: "
                                "set TQOLOER_CAS_URL to the CAS server you sign in to"));
  EXPECT_EQ(PasswordsSent(server()), 0u);

  asked = 0;
  const KorhostRun yes = RunOnTerminal({"login"}, unset, answerWith("yes"));
  EXPECT_EQ(yes.exitStatus, 0) << yes.out;
  EXPECT_EQ(asked, 1) << "asked once: " << yes.out;
  EXPECT_THAT(yes.out, HasSubstr("korhost: TQOLOER_CAS_URL is not set: using the CAS server " + cas +
                                 " that the community server sends its logins to"));
  EXPECT_EQ(PasswordsSent(server()), 1u);
}

// A community whose login redirect names the CAS server behind user information
// ("http://<community>@<other>/cas/login") would have its readers send the password to the other
// host: korhost refuses it, and sends nothing there.
TEST_F(KorhostTest, ACasAddressWithUserInformationIsRefused) {
  LoopbackHttpServer community("127.0.0.4");
  const std::string cas = server().casUrl();
  const std::string casHost = cas.substr(7, cas.size() - 8);
  community.server().Get("/api/passport/login", [&](const httplib::Request&, httplib::Response& res) {
    res.status = 302;
    res.set_header("Location", "http://127.0.0.4:" + std::to_string(community.Port()) + "@" + casHost +
                                   "/cas/login?service=x");
  });
  community.Start();
  const KorhostRun run = RunOnTerminal({"login"}, {{"TQOLOER_CAS_URL", std::nullopt}, {"TQOLOER_URL", community.Url()}},
                                       [](const std::string&) { return std::optional<std::string>("y"); });
  EXPECT_EQ(run.exitStatus, 2) << run.out;
  EXPECT_THAT(run.out, HasSubstr("korhost: error: TQOLOER_CAS_URL is not set, and the community server's login redirect "
                                 "names its CAS server with a user name before the host (http://...@" + casHost +
                                 "/), which korhost does not follow: set TQOLOER_CAS_URL"));
  EXPECT_THAT(run.out, Not(HasSubstr("Send your password")));
  EXPECT_EQ(PasswordsSent(server()), 0u);
}

TEST_F(KorhostTest, PasswordFromStandardInputAndTheHintNamesWhereItCameFrom) {
  // Unsetting the variable leaves standard input as the source of the password in all three runs.
  const KorhostEnv noPassword = {{"KOR_LOGON_PASSWORD", std::nullopt}};
  const KorhostRun given = Run({"login", "--password-stdin"}, noPassword, {}, false, password() + "\n");
  EXPECT_EQ(given.exitStatus, 0) << given.err;
  EXPECT_EQ(given.out, "logged in to " + server().communityUrl() + "\n");

  // A password the server refuses gives status 1, and the hint must point to standard input
  // instead of the password variable.
  const KorhostRun wrong = Run({"login", "--password-stdin"}, noPassword, {}, false, std::string("not-the-password\n"));
  EXPECT_EQ(wrong.exitStatus, 1);
  EXPECT_THAT(wrong.err, HasSubstr("refused the user name or password of demo (it says: \"Invalid credentials.\"); "
                                   "check KOR_LOGON_USER and the password given on standard input"));

  // Empty input is a usage mistake, status 2, and is told apart from a wrong password.
  const KorhostRun empty = Run({"login", "--password-stdin"}, noPassword, {}, false, std::string());
  EXPECT_EQ(empty.exitStatus, 2);
  EXPECT_THAT(empty.err, HasSubstr("--password-stdin: standard input held no password line"));
}

}  // namespace
