/*
 * Surrounds a web client test with a running devserver, environment variables that point at it and
 * captured output, then searches that output for secrets. SetUp and TearDown both reset the shared
 * stores and settings, so no test inherits another's session. In between, server log lines, HTTP
 * exchanges and standard error gather in members, which TearDown joins into one text and checks.
 */
#include "tests/webclient/WebClientFixture.h"

#include <LUMPublishCommon/platform/WebLogonPanel.h>

#include "devserver/RandomToken.h"
#include "host/web/KORCookieStore.h"
#include "host/web/KORHostSessionArgs.h"
#include "host/web/KORHttpSettings.h"
#include "host/web/KORLogonCredentials.h"
#include "host/web/KORLogonPanelTestControls.h"

void WebClientTest::SetUp() {
  _Password = devserver::randomToken("pw-");
  _Secrets = {_Password};
  devserver::Options options;
  options.users = {{kUser, _Password}};
  // The server's workers log concurrently.
  options.log = [this](const std::string& line) {
    std::lock_guard lock(_ServerLogMutex);
    _ServerLog.push_back(line);
  };
  // The last chance to change the options: the server is built from them next, and its addresses
  // are read only after that.
  Configure(options);
  _Server = std::make_unique<devserver::DevServer>(options);
  KORCookieStore::Clear();
  KORHostSessionArgs::Clear();
  KORHttpSettings::Reset();
  KORLogonCredentialSource::ForgetRefusals();
  KORHttpJournal::SetObserver([this](const KORHttpExchange& exchange) { _Exchanges.push_back(exchange); });
  SetEnv("TQOLOER_URL", community());
  SetEnv("TQOLOER_CAS_URL", _Server->casUrl());
  SetEnv("KOR_LOGON_USER", kUser);
  SetEnv("KOR_LOGON_PASSWORD", _Password);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
}

void WebClientTest::TearDown() {
  // Has to come before the cookie store is cleared and the server ends, as it reads secrets from
  // both.
  RememberSecrets();
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = _EarlierErr + testing::internal::GetCapturedStderr();
  // The observer captured this fixture, so it must not outlive it.
  KORHttpJournal::SetObserver({});
  std::string everything = out + err;
  {
    std::lock_guard lock(_ServerLogMutex);
    for (const std::string& line : _ServerLog) everything += line + "\n";
  }
  for (const KORHttpExchange& e : _Exchanges) everything += e.address + " " + e.finalAddress + " " + e.error + "\n";
  // Very short values, such as a cookie holding 1, would turn up by chance, and an empty one is
  // found in any text.
  for (const std::string& secret : _Secrets)
    if (secret.size() >= 4) {
      EXPECT_EQ(everything.find(secret), std::string::npos) << "a secret reached an output";
    }
  std::fputs(out.c_str(), stdout);
  std::fputs(err.c_str(), stderr);
  KORCookieStore::Clear();
  KORHostSessionArgs::Clear();
  KORHttpSettings::Reset();
  KORLogonPanelTestControls::SetKeepsTicketCookie(false);
  // Last set, first restored: a variable set twice gets its original value back.
  while (!_Env.empty()) _Env.pop_back();
  // The log callback uses _ServerLog and its mutex. _Server is declared before them, so the
  // destructor would end it after them; ending it here keeps both alive for late log lines.
  _Server.reset();
}

void WebClientTest::RememberSecrets() {
  if (!_Server) return;
  const std::string token = _Server->tokenOfUser(kUser);
  if (!token.empty()) _Secrets.push_back(token);
  for (const KORCookie& cookie : KORCookieStore::List()) _Secrets.push_back(cookie.value);
}

std::string WebClientTest::StderrSoFar() {
  // Only one capture of a stream can run at a time, so it is ended and begun again.
  const std::string err = testing::internal::GetCapturedStderr();
  _EarlierErr += err;
  testing::internal::CaptureStderr();
  return err;
}

std::string WebClientTest::community() const { return _Server->communityUrl(); }

void WebClientTest::SetEnv(const std::string& name, const std::string& value) {
  _Env.push_back(std::make_unique<ScopedEnv>(name, value));
}

void WebClientTest::UnsetEnv(const std::string& name) { _Env.push_back(std::make_unique<ScopedEnv>(name, std::nullopt)); }

std::string WebClientTest::Trace() const {
  std::string trace;
  for (const auto& r : _Server->requests()) trace += r.role + " " + r.method + " " + r.path + "\n";
  return trace;
}

void WebClientTest::ClearCookies() { KORCookieStore::Clear(); }

std::string WebClientTest::HeaderValue(const devserver::RecordedRequest& request, const std::string& name) {
  for (const auto& [n, value] : request.headers)
    if (n == name) return value;
  return "";
}

void WebClientTest::UseShortTimeouts() {
  // Starts from the settings in force, so those not named below stay as they are.
  KORHttpSettingsValues values = KORHttpSettings::Current();
  values.connectTimeout = std::chrono::milliseconds(1000);
  values.lowSpeedTime = std::chrono::seconds(1);
  values.totalTimeout = std::chrono::seconds(3);
  KORHttpSettings::Set(values);
}

void WebClientTest::LogOnThroughPanel() {
  const std::string service = community() + "api/passport/login";
  WebLogonPanel panel;
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(panel.LoginCas((_Server->casUrl() + "cas/login?service=" + service).c_str(), nullptr, nullptr, nullptr), 0);
  _Server->clearRequests();
}
