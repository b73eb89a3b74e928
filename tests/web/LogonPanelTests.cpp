/*
 * Runs WebLogonPanel against local HTTP servers and judges each logon by its result code, the
 * cookies it leaves and the requests the servers recorded. The fixture turns the prompt off, so
 * the credentials come from environment variables that ScopedEnv sets for a scope. StartServer has
 * to run before loginAddress, TicketGrantingCookie or ServiceCheck is of use. Cookies tie the
 * steps together: a logon made by one panel shows up in a separate HTTP client. The last test
 * replaces the form by a hook and checks the same cookie.
 */
#include <gtest/gtest.h>

#include <LUMPublishCommon/platform/KORHttpClient.h>
#include <LUMPublishCommon/platform/KORSysGetCookie.h>
#include <LUMPublishCommon/platform/WebLogonPanel.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devserver/DevServer.h"
#include "host/web/KORCookieStore.h"
#include "host/web/KORHttpJournal.h"
#include "host/web/KORLogonCredentials.h"
#include "host/web/KORLogonPanelHook.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestServers.h"
#include "tests/web/WebTestFixture.h"

namespace {

const char* const user = "alice";
// Nearly every special character here changes in a form body: the space becomes +, the four signs
// become %26%3D%2B%25, and the two UTF-8 bytes at the end become %C3%A9.
const char* const password = "pa ss&=+%\xc3\xa9";

class LogonPanelTest : public WebTest {
 protected:
  // The prompt switch is static and outlives the fixture, so TearDown has to put it back. While it
  // is off, missing credentials end in a failed logon instead of a question.
  void SetUp() override {
    WebTest::SetUp();
    KORLogonCredentialSource::SetPromptAllowed(false);
  }
  void TearDown() override {
    KORLogonCredentialSource::SetPromptAllowed(true);
    WebTest::TearDown();
  }
  void StartServer(const std::string& variant) {
    devserver::Options options;
    options.users = {{user, password}};
    options.loginFormVariant = variant;
    server = std::make_unique<devserver::DevServer>(options);
    // The paths are appended without a leading slash, so both base URLs must end in one.
    loginAddress = server->casUrl() + "cas/login?service=" + server->communityUrl() + "api/passport/login";
  }
  HRESULT Login(const std::string& address) {
    WebLogonPanel panel;
    return panel.LoginCas(address.c_str(), nullptr, nullptr, nullptr);
  }
  // A pointer still null after the call means that no cookie matched, which becomes nullopt. The
  // buffer belongs to the caller and is released with delete[], unlike the HTTP client's body in
  // ServiceCheck.
  std::optional<std::string> TicketGrantingCookie() {
    char* value = nullptr;
    KORSysGetCookie(loginAddress.c_str(), "CASTGC", &value, 0);
    if (!value) return std::nullopt;
    std::string text(value);
    delete[] value;
    return text;
  }
  // Asks the service as a fresh client and tells three outcomes apart: the request failed, it
  // succeeded without the Qolo-Auth-Ok header, or the header's value. Only the header matters, so
  // the body is released unread.
  std::string ServiceCheck() {
    KORHttpClient client(nullptr, 1, 1);
    char* body = nullptr;
    int length = 0;
    if (client.Get((server->communityUrl() + "api/passport/login").c_str(), 1, &body, &length, nullptr) != 0)
      return "<failed>";
    ::operator delete(body);
    ClientBuffer value;
    std::uint64_t size = 0, index = 0;
    if (client.GetResponseHeaders(&value.data, &size, &index, KORHttpClient::QueryCustom, "Qolo-Auth-Ok") != 0)
      return "<absent>";
    // The returned size sets the length of the text, so nothing depends on a terminating zero.
    return std::string(value.data, size);
  }

  std::unique_ptr<devserver::DevServer> server;
  std::string loginAddress;
};

class LogonFormVariants : public LogonPanelTest, public testing::WithParamInterface<const char*> {};

TEST_P(LogonFormVariants, LogsOnAndTheServiceSeesTheSession) {
  StartServer(GetParam());
  ScopedEnv u("KOR_LOGON_USER", user), p("KOR_LOGON_PASSWORD", password);
  std::vector<KORHttpExchange> journal;
  KORHttpJournal::SetObserver([&](const KORHttpExchange& e) { journal.push_back(e); });

  // Without a session the check ends on the CAS login page, another server: no answer at all.
  EXPECT_EQ(ServiceCheck(), "<failed>");
  ASSERT_EQ(Login(loginAddress), S_OK);
  const auto tgc = TicketGrantingCookie();
  ASSERT_TRUE(tgc);
  // The same check failed before the logon, so this answer shows that the new session reaches a
  // client the panel knows nothing of.
  EXPECT_EQ(ServiceCheck(), "1");

  // The form went out with its own hidden fields; the password never reached the journal.
  bool posted = false;
  for (const auto& r : server->requests())
    if (r.method == "POST" && r.path.rfind("/cas/login", 0) == 0) {
      posted = true;
      EXPECT_NE(r.body.find("username=alice"), std::string::npos) << r.body;
      // The encoded form is expected, so a password sent raw, or with its & and = left to split
      // the body, fails here.
      EXPECT_NE(r.body.find("password=pa+ss%26%3D%2B%25%C3%A9"), std::string::npos) << r.body;
    }
  EXPECT_TRUE(posted);
  ASSERT_FALSE(journal.empty());
  // No journal text may hold the start of the encoded password, the value of the ticket-granting
  // cookie or a service ticket.
  for (const auto& e : journal)
    for (const std::string& text : {e.address, e.finalAddress, e.error}) {
      EXPECT_EQ(text.find("pa+ss"), std::string::npos);
      EXPECT_EQ(text.find(*tgc), std::string::npos);
      EXPECT_EQ(text.find("ST-"), std::string::npos) << text;
      if (const auto at = text.find("jsessionid="); at != std::string::npos) {
        // "jsessionid=" is 11 characters long, so at + 11 is where the value begins; it must be
        // masked.
        EXPECT_EQ(text.substr(at + 11, 3), "***");
      }
    }
  for (const auto& name : KORCookieStore::Names()) EXPECT_EQ(name.find(*tgc), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Forms, LogonFormVariants, testing::Values("standard", "alternate"));

TEST_F(LogonPanelTest, WrongPasswordOrMissingCredentialsAreACancel) {
  StartServer("standard");
  {
    ScopedEnv u("KOR_LOGON_USER", user), p("KOR_LOGON_PASSWORD", "wrong");
    EXPECT_NE(Login(loginAddress), S_OK);
    EXPECT_FALSE(TicketGrantingCookie());
  }
  // The wrong password above did reach the server. Clearing the list makes the zero below speak
  // for the incomplete pairs alone.
  server->clearRequests();
  // Neither value, the user alone, the password alone: half a pair must fail before even the form
  // is fetched.
  for (const auto& [u, p] : {std::pair<const char*, const char*>{nullptr, nullptr}, {user, nullptr}, {nullptr, password}}) {
    ScopedEnv eu("KOR_LOGON_USER", u ? std::optional<std::string>(u) : std::nullopt);
    ScopedEnv ep("KOR_LOGON_PASSWORD", p ? std::optional<std::string>(p) : std::nullopt);
    EXPECT_NE(Login(loginAddress), S_OK);
  }
  EXPECT_EQ(server->countRequests("/cas/login"), 0u);
  EXPECT_EQ(ServiceCheck(), "<failed>");
}

TEST_F(LogonPanelTest, ADeadOrFailingServerIsNoLogon) {
  UseShortTimeouts();
  StartServer("standard");
  ScopedEnv u("KOR_LOGON_USER", user), p("KOR_LOGON_PASSWORD", password);
  const std::string dead = "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/cas/login?service=x";
  EXPECT_NE(Login(dead), S_OK);
  EXPECT_NE(Login("not an address"), S_OK);
  EXPECT_NE(Login(""), S_OK);
  {
    WebLogonPanel panel;
    EXPECT_NE(panel.LoginCas(nullptr, nullptr, nullptr, nullptr), S_OK);
  }
  devserver::Fault fault;
  fault.status = 500;
  server->setFault("/cas/login", fault);
  EXPECT_NE(Login(loginAddress), S_OK);
  server->clearFaults();
  // A fresh Fault drops the status 500, so that the lost connection is tested by itself.
  fault = devserver::Fault();
  fault.dropConnection = true;
  server->setFault("/cas/login", fault);
  EXPECT_NE(Login(loginAddress), S_OK);
  server->clearFaults();
  EXPECT_FALSE(TicketGrantingCookie());
  // The same address and pair now succeed, so the failures came from the faults. It also shows
  // that a server error does not mark a pair as refused, since a refused pair would not be sent
  // again.
  EXPECT_EQ(Login(loginAddress), S_OK);
}

// A login form on a server of its own that records every request: the place credentials must never go.
class FormServer {
 public:
  explicit FormServer(const std::string& host) : _Server(host) {
    auto& s = _Server.server();
    s.Get(".*", [this](const httplib::Request&, httplib::Response& r) {
      // Handlers run on server threads while the test reads the counter, hence the atomic. It is
      // declared before _Server, so it is destroyed after it.
      ++hits;
      r.set_content("<form method=\"post\" action=\"/cas/login\"><input type=\"hidden\" name=\"lt\" value=\"LT-1\">"
                    "<input name=\"username\"><input type=\"password\" name=\"password\"></form>",
                    "text/html");
    });
    s.Post(".*", [this](const httplib::Request&, httplib::Response& r) {
      ++hits;
      // A form posted here would also leave this cookie in the store, where the check for zero
      // cookie names would find it.
      r.set_header("Set-Cookie", "CASTGC=TGT-stolen; Path=/");
      r.set_content("welcome", "text/plain");
    });
    _Server.Start();
  }
  std::string Url(const std::string& path) const { return _Server.Url(path); }
  std::atomic<int> hits{0};

 private:
  LoopbackHttpServer _Server;
};

TEST_F(LogonPanelTest, CredentialsGoOnlyToTheOriginOfTheLoginAddress) {
  ScopedEnv u("KOR_LOGON_USER", user), p("KOR_LOGON_PASSWORD", password);
  // A second loopback address gives the other server a different host, not just a different port.
  FormServer other("127.0.0.2");
  LoopbackHttpServer cas;
  // The login page moved to another server; the form's answer sent to another server with 307
  // and 308, which would repeat the form there.
  cas.server().Get("/cas/login", [&](const httplib::Request&, httplib::Response& r) {
    r.set_redirect(other.Url("/cas/login"), 302);
  });
  std::atomic<int> posts{0};
  for (const int status : {307, 308}) {
    cas.server().Get("/cas/" + std::to_string(status), [](const httplib::Request&, httplib::Response& r) {
      r.set_content("<form method=\"post\"><input name=\"username\"><input type=\"password\" name=\"password\"></form>",
                    "text/html");
    });
    // status is captured by value because the loop variable is gone by the time a request arrives.
    cas.server().Post("/cas/" + std::to_string(status), [&, status](const httplib::Request&, httplib::Response& r) {
      ++posts;
      r.status = status;
      r.set_header("Location", other.Url("/cas/login"));
    });
  }
  cas.Start();
  for (const char* path : {"/cas/login", "/cas/307", "/cas/308"}) {
    SCOPED_TRACE(path);
    EXPECT_NE(Login(cas.Url(std::string(path) + "?service=http://127.0.0.2/api/passport/login")), S_OK);
  }
  // /cas/login is redirected before any form is seen, so the two posts are one each for 307 and
  // 308.
  EXPECT_EQ(posts.load(), 2) << "the form went to the login server, once each";
  EXPECT_EQ(other.hits.load(), 0) << "the other server received a request";
  EXPECT_EQ(KORCookieStore::Names().size(), 0u);
}

TEST_F(LogonPanelTest, ARefusedPairIsNotSentAgainAndThePromptTellsWhy) {
  StartServer("standard");
  ScopedEnv u("KOR_LOGON_USER", user), p("KOR_LOGON_PASSWORD", "wrong");
  EXPECT_NE(Login(loginAddress), S_OK);
  EXPECT_EQ(server->countRequests("/cas/login"), 2u);  // the form and its submission
  server->clearRequests();
  // The second panel of a login: the same pair would be refused again and count twice.
  EXPECT_NE(Login(loginAddress), S_OK);
  EXPECT_EQ(server->requests().size(), 0u);
  {
    // Another pair is tried.
    ScopedEnv right("KOR_LOGON_PASSWORD", password);
    EXPECT_EQ(Login(loginAddress), S_OK);
  }

  // What a terminal shows before asking again: who was refused, the server's words, which server.
  KORLogonRefusal refusal{user, "Invalid credentials."};
  // With a refusal the explanation precedes the usual line; with null that line stands alone.
  EXPECT_EQ(KORLogonPromptIntro("cas.example", &refusal),
            "The CAS server cas.example refused the logon of alice: Invalid credentials.\n"
            "Check the user name and password and try again.\nCAS logon to cas.example\n");
  EXPECT_EQ(KORLogonPromptIntro("cas.example", nullptr), "CAS logon to cas.example\n");
  EXPECT_EQ(KORLogonPasswordPrompt("cas.example:8443", "alice"), "Password for alice at cas.example:8443: ");
}

}  // namespace

namespace {

// A panel that hands the logon to another party (korhost --show: the CAS page in a window) judges
// it by the ticket-granting cookie that party left in the shared store.
TEST_F(LogonPanelTest, AHookLogsOnInsteadOfTheForm) {
  StartServer("standard");
  const std::string casHost = "127.0.0.1";
  struct Case {
    const char* name;
    HRESULT hookAnswer;
    bool leavesCookie;
    HRESULT expected;
  };
  // The third case matters most: the hook reports S_OK but leaves no CASTGC cookie, so the panel
  // must answer E_FAIL. An error from the hook is passed on unchanged.
  for (const Case& c : {Case{"logged on", S_OK, true, S_OK}, Case{"closed the window", E_ABORT, false, E_ABORT},
                        Case{"gave up without a cookie", S_OK, false, E_FAIL}}) {
    SCOPED_TRACE(c.name);
    // Without this, the cookie from the first case would still be there and let the third one pass
    // as a logon.
    KORCookieStore::Clear();
    std::string asked;
    KORLogonPanelHook::Set([&](const std::string& address) {
      asked = address;
      if (c.leavesCookie) {
        KORCookie cookie;
        cookie.domain = casHost;
        cookie.name = "CASTGC";
        cookie.value = "TGT-from-the-browser";
        KORCookieStore::Import(cookie);
      }
      return c.hookAnswer;
    });
    server->clearRequests();
    EXPECT_EQ(Login(loginAddress), c.expected);
    // The hook holds references to asked and c, so it has to be removed before this pass of the
    // loop ends.
    KORLogonPanelHook::Set({});
    EXPECT_EQ(asked, loginAddress);
    EXPECT_EQ(server->countRequests("/cas/login"), 0u) << "the panel itself sent nothing";
  }
}

}  // namespace
