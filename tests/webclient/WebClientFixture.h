#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <LUMPublishCommon/platform/KORUnicodeString.h>

#include "devserver/DevServer.h"
#include "host/web/KORHttpJournal.h"
#include "tests/support/ScopedEnv.h"

// A fresh devserver (port 0) with one user, the environment pointing the client at it, an empty
// shared cookie store, default HTTP settings. Everything the test prints, the devserver logs and
// the host's HTTP journal records is checked afterwards for the password, the session token and
// the cookie values: none may appear.
class WebClientTest : public testing::Test {
 public:
  static constexpr const char* kUser = "demo";

  void SetUp() override;
  void TearDown() override;
  // Lets a test change the devserver's options before it starts.
  virtual void Configure(devserver::Options&) {}

  devserver::DevServer& server() { return *_Server; }
  const std::string& password() const { return _Password; }
  // The community address without and with the trailing slash the client adds.
  std::string community() const;
  void SetEnv(const std::string& name, const std::string& value);
  void UnsetEnv(const std::string& name);

  // Requests of one path, and the targets of all requests in order (for failure messages).
  size_t Count(const std::string& path) const { return _Server->countRequests(path); }
  std::string Trace() const;
  // The host's HTTP journal since the test began.
  const std::vector<KORHttpExchange>& Exchanges() const { return _Exchanges; }

  static void ClearCookies();
  // The value of the first header of that name ("" when none).
  static std::string HeaderValue(const devserver::RecordedRequest& request, const std::string& name);

  // What the test wrote on standard error since the last call (capture goes on; the secrets check
  // at the end still sees it).
  std::string StderrSoFar();

  // Short transfer timeouts for tests of servers that never answer.
  static void UseShortTimeouts();

  // A CAS session and a community session in the shared store, made through the host's logon
  // panel, with the recording cleared afterwards.
  void LogOnThroughPanel();

 private:
  void RememberSecrets();
  std::unique_ptr<devserver::DevServer> _Server;
  std::vector<std::unique_ptr<ScopedEnv>> _Env;
  std::string _Password;
  std::vector<std::string> _Secrets;
  std::mutex _ServerLogMutex;
  std::vector<std::string> _ServerLog;
  std::vector<KORHttpExchange> _Exchanges;
  std::string _EarlierErr;
};

// Test output shows the text of a KORUnicodeString.
inline void PrintTo(const KORUnicodeString& text, std::ostream* out) { *out << '"' << text.Utf8() << '"'; }
