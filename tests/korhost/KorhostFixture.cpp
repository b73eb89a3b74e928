/*
 * Surrounds each korhost run with a server and an environment made for one test. SetUp builds the
 * options, lets the subclass change them and starts the server; Env turns its addresses into
 * variables; the two run methods lay a case's changes over those and store what was printed.
 * TearDown searches that stored text for secrets, so a run started without these methods is not
 * checked.
 */
#include "tests/korhost/KorhostFixture.h"

#include "devserver/RandomToken.h"

void KorhostTest::SetUp() {
  // A fresh password per test: output that shows it is caught whatever it is.
  _Password = devserver::randomToken("pw-");
  devserver::Options options;
  options.users = {{kUser, _Password}};
  // Called before the server is built, so a subclass's changes to the options reach it.
  Configure(options);
  _Server = std::make_unique<devserver::DevServer>(options);
}

void KorhostTest::TearDown() {
  // Read while the server still exists; the reset below ends it.
  const std::string token = _Server->tokenOfUser(kUser);
  for (const std::string& output : _Outputs) {
    EXPECT_EQ(output.find(_Password), std::string::npos) << "the password was printed:\n" << output;
    // With no session the token is empty, and find of an empty string gives 0, not npos, which
    // would fail each run.
    if (!token.empty()) {
      EXPECT_EQ(output.find(token), std::string::npos) << "the session token was printed:\n" << output;
    }
  }
  _Server.reset();
}

KorhostEnv KorhostTest::Env() const {
  return {{"TQOLOER_URL", _Server->communityUrl()},
          {"TQOLOER_CAS_URL", _Server->casUrl()},
          {"KOR_LOGON_USER", std::string(kUser)},
          {"KOR_LOGON_PASSWORD", _Password},
          {"KOR_LOGON_PROMPT", std::string("0")},
          // The person's files of this test alone: its config and kept sign-in, no profile asked for.
          {"XDG_CONFIG_HOME", (_Dir.path() / "config").string()},
          {"XDG_STATE_HOME", (_Dir.path() / "state").string()},
          {"KORHOST_PROFILE", std::nullopt},
          {"QOLOER_COMMUNITY_ID", std::nullopt},
          {"http_proxy", std::nullopt},
          {"https_proxy", std::nullopt}};
}

KorhostRun KorhostTest::Run(const std::vector<std::string>& arguments, KorhostEnv changes,
                            const std::function<void(const std::string&, int)>& onError, bool terminal,
                            const std::optional<std::string>& input) {
  KorhostEnv env = Env();
  // Assignment replaces what Env set, so a case's value or removal wins.
  for (auto& [name, value] : changes) env[name] = value;
  KorhostRun run = RunKorhost(arguments, env, onError, terminal, input);
  _Outputs.push_back(run.out + run.err);
  return run;
}

KorhostRun KorhostTest::RunOnTerminal(const std::vector<std::string>& arguments, KorhostEnv changes,
                                      const std::function<std::optional<std::string>(const std::string&)>& answer) {
  KorhostEnv env = Env();
  // Removed before the changes are applied, so a case can still set it.
  env["KOR_LOGON_PROMPT"] = std::nullopt;
  for (auto& [name, value] : changes) env[name] = value;
  KorhostRun run = RunKorhostOnTerminal(arguments, env, answer);
  _Outputs.push_back(run.out);
  return run;
}
