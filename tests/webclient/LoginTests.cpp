// CAS login: the request sequences of each situation, as the devserver recorded them, and the
// answers that must not count as a login.
#include <functional>

#include <gtest/gtest.h>

#include "LUMPublishCommon/webclient/KORLUMQoLoServices.h"
#include "host/web/KORHostSessionArgs.h"
#include "host/web/KORLogonPanelTestControls.h"
#include "tests/webclient/WebClientFixture.h"

namespace {

// Runs KORLUMQoLoServices::Login against the devserver and compares the recorded requests, the
// HRESULT and the failure sentence with what each situation calls for. A login passes through up
// to three stages: the panel's CAS form, the service check at kPassport and the token fetch at
// kToken. Login(0) is silent and never expects the panel, while Login(1) may open it. CAS cookies
// are shared between clients but the token belongs to one client, so tests build a new client to
// start without a token and clear the cookies to start without a session.
constexpr const char* kPassport = "/api/passport/login";
constexpr const char* kToken = "/api/index/tk";

// The recording as "METHOD path" lines; a service ticket shows as "?ticket" (never its value).
std::string Sequence(const std::vector<devserver::RecordedRequest>& requests) {
  // Keeps the order of arrival, so comparing two of these strings checks the number and the order
  // of requests at once. The path carries no query; the ticket can only be seen in the target.
  std::string out;
  for (const auto& r : requests) {
    out += r.method + " " + r.path;
    if (r.target.find("ticket=") != std::string::npos) out += "?ticket";
    out += "\n";
  }
  return out;
}

// The panel's logon: the CAS form, its submission, the community's ticket check.
constexpr const char* kPanelLogon =
    "GET /cas/login\nPOST /cas/login\nGET /api/passport/login?ticket\nGET /cas/serviceValidate?ticket\n";
// The panel with a live CAS session: CAS sends it on to the service, another server, which the
// panel does not follow (its page must come from the login server); the service check goes on.
constexpr const char* kPanelWithSession = "GET /cas/login\n";
constexpr const char* kServiceCheck = "GET /api/passport/login\n";
constexpr const char* kTokenFetch = "GET /api/index/tk\n";

// Breaks a single request; the next one to the same path is answered normally. That lets a test
// see how a login recovers.
devserver::Fault Once(std::function<void(devserver::Fault&)> set) {
  devserver::Fault f;
  f.remaining = 1;
  set(f);
  return f;
}

// Until cleared: a client that retries (a dropped reused connection, a redirect) meets it again.
devserver::Fault Always(std::function<void(devserver::Fault&)> set) {
  // Leaves `remaining` at its default, which is what separates it from Once.
  devserver::Fault f;
  set(f);
  return f;
}

}  // namespace

TEST_F(WebClientTest, LoginRequestSequences) {
  // The fields are used in the order they stand: arrange, an optional silent login, thenBreak,
  // then the login under test.
  struct Case {
    const char* label;
    int interactive;
    std::function<void(WebClientTest&)> arrange;
    bool tokenHeldBefore;  // the client logs in silently first, after the arrangement
    std::function<void(WebClientTest&)> thenBreak;  // applied after that, before the login under test
    HRESULT expected;
    std::string sequence;
    const char* failure = "";  // the start of the sentence GetLastFailure gives
  };
  const auto nothing = [](WebClientTest&) {};
  const auto logon = [](WebClientTest& t) { t.LogOnThroughPanel(); };
  // Row four holds a token, so the confirmed check is enough and no token fetch follows. In the
  // row where the server does not confirm once, the first check lacks the header, the panel opens
  // and stops after its GET, the second check passes, and the token is fetched anew although one
  // was held. With the wrong password the form is fetched and submitted a single time, and the
  // service check is never reached.
  const Case cases[] = {
      {"silent, no CAS session: nothing is sent", 0, nothing, false, nothing, E_FAIL, "",
       "not signed in: no CAS session is open for "},
      {"interactive, fresh: the panel logs on", 1, nothing, false, nothing, S_OK,
       std::string(kPanelLogon) + kServiceCheck + kTokenFetch},
      {"silent, live CAS session: exactly the service check and the token fetch", 0, logon, false, nothing, S_OK,
       std::string(kServiceCheck) + kTokenFetch},
      {"interactive, live session, token held: the service check alone", 1, logon, true, nothing, S_OK,
       kServiceCheck},
      {"interactive, wrong password: the refused pair is not sent again by the second panel", 1,
       [](WebClientTest& t) { t.SetEnv("KOR_LOGON_PASSWORD", "wrong"); }, false, nothing, E_FAIL,
       "GET /cas/login\nPOST /cas/login\n", "the CAS sign-in at "},
      {"interactive, live session, server does not confirm once: the panel, then a fresh token", 1, logon, true,
       [](WebClientTest& t) { t.server().setFault(kPassport, Once([](auto& f) { f.omitHeader = "Qolo-Auth-Ok"; })); },
       S_OK, std::string(kServiceCheck) + kPanelWithSession + kServiceCheck + kTokenFetch},
      {"interactive, the panel answers 0 but leaves no CAS cookie: its answer alone runs the service check", 1,
       [](WebClientTest&) { KORLogonPanelTestControls::SetKeepsTicketCookie(true); }, false, nothing, S_OK,
       std::string(kPanelLogon) + kServiceCheck + kTokenFetch},
      {"silent, host argument \"Cas\" but no CAS cookie: the check runs and fails", 0,
       [](WebClientTest&) { KORHostSessionArgs::Set("Cas", "TGT-from-host"); }, false, nothing, E_FAIL,
       std::string(kServiceCheck) + "GET /cas/login\n", "no answer from "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Runs before the client is built, so the client meets the cookies, environment and host
    // arguments already in place.
    c.arrange(*this);
    KORLUMQoLoServices client(KORUnicodeString(community().c_str()), nullptr);
    // Needs the live CAS session left by the arrangement, since a silent login cannot open one.
    // Its requests are dropped from the recording before the login under test.
    if (c.tokenHeldBefore) {
      ASSERT_EQ(client.Login(0), S_OK);
    }
    // Has to follow the silent login: a fault made by Once would otherwise be used up there, and
    // the login under test would see a healthy server.
    c.thenBreak(*this);
    server().clearRequests();
    EXPECT_EQ(client.Login(c.interactive), c.expected);
    EXPECT_EQ(Sequence(server().requests()), c.sequence);
    // Finding the text at position 0 makes this a prefix check, because the sentence goes on with
    // an address that differs between runs. An empty prefix matches everything, so the next check
    // demands an empty sentence after a success.
    EXPECT_EQ(client.GetLastFailure().Utf8().rfind(c.failure, 0), 0u) << client.GetLastFailure().Utf8();
    if (c.expected >= 0) {
      EXPECT_EQ(client.GetLastFailure().Utf8(), "");
    }
    // A fresh start for the next case.
    server().clearFaults();
    // Cookies, host arguments, the panel setting and the password variable outlive the client
    // object. Left in place, they would turn a later "fresh" row into one with a session or a
    // wrong password.
    ClearCookies();
    KORHostSessionArgs::Clear();
    KORLogonPanelTestControls::SetKeepsTicketCookie(false);
    SetEnv("KOR_LOGON_PASSWORD", password());
  }
}

TEST_F(WebClientTest, SecondClientLogsInSilentlyFromTheSharedCookie) {
  KORLUMQoLoServices first(KORUnicodeString(community().c_str()), nullptr);
  ASSERT_EQ(first.Login(1), S_OK) << Trace();
  EXPECT_EQ(Count("/cas/login"), 2u) << "the form and its submission\n" << Trace();
  server().clearRequests();

  KORLUMQoLoServices second(KORUnicodeString(community().c_str()), nullptr);
  // Nothing passes from the first client to this one except the cookie store. The token is not
  // shared, so it is fetched again.
  ASSERT_EQ(second.Login(0), S_OK);
  EXPECT_EQ(Sequence(server().requests()), std::string(kServiceCheck) + kTokenFetch);

  // The token is what "X-QOLO" gave: the next request carries it.
  server().clearRequests();
  KORUnicodeString type;
  int limit = 0;
  EXPECT_EQ(second.GetInfoFromExtension("kvmd", type, limit), S_OK);
  const auto requests = server().requests();
  ASSERT_EQ(requests.size(), 1u);
  bool carried = false;
  // The check for a non-empty value matters: if the server had no token for the user, an empty
  // header would equal it and pass.
  for (const auto& [name, value] : requests[0].headers)
    if (name == "X_QOLO") carried = value == server().tokenOfUser(kUser) && !value.empty();
  EXPECT_TRUE(carried);
}

TEST_F(WebClientTest, LoginAddressJoinsTheCasAddressWithOneSlashAndTheServiceUnencoded) {
  std::string cas = server().casUrl();
  // Cuts off the closing slash, so the loop tries the address once without and once with it. Both
  // must lead to the same "/cas/login".
  cas.pop_back();
  for (const std::string& address : {cas, server().casUrl()}) {
    SCOPED_TRACE(address);
    SetEnv("TQOLOER_CAS_URL", address);
    KORLUMQoLoServices client(KORUnicodeString(community().c_str()), nullptr);
    ASSERT_EQ(client.Login(1), S_OK) << Trace();
    const auto requests = server().requests();
    ASSERT_FALSE(requests.empty());
    // The service address appears with its ':' and '/' as they are, not percent-encoded. The
    // community address brings its own closing slash, so none is added before "api".
    EXPECT_EQ(requests[0].target, "/cas/login?service=" + community() + "api/passport/login");
    server().clearRequests();
    // Without this the second round would start with a live session, and its first request need
    // not be the CAS form.
    ClearCookies();
  }
}

TEST_F(WebClientTest, AnswersThatDoNotConfirmTheSessionFailTheLogin) {
  UseShortTimeouts();
  struct Case {
    const char* label;
    const char* path;
    devserver::Fault fault;
    HRESULT expected;
    const char* failure;  // part of the sentence GetLastFailure gives
  };
  // Sends the header with a chosen value in place of the normal one. The inner lambda keeps only
  // the pointer, which is enough because the rows pass string literals.
  const auto header = [](const char* value) {
    return Always([value](auto& f) {
      f.headerName = "Qolo-Auth-Ok";
      f.headerValue = value;
    });
  };
  // The header has to hold the right value, not merely be present: "11", "0" and "true" all fail.
  // Trouble at kPassport is reported as the service check's own failure, while trouble at kToken
  // is reported as a missing session token. The last row succeeds with a garbage body because the
  // token is taken from the "X-QOLO" header.
  const Case cases[] = {
      {"\"Qolo-Auth-Ok\" missing", kPassport, Always([](auto& f) { f.omitHeader = "Qolo-Auth-Ok"; }),
       E_FAIL, "did not confirm the CAS session"},
      {"\"Qolo-Auth-Ok\" is 11", kPassport, header("11"), E_FAIL, "did not confirm the CAS session"},
      {"\"Qolo-Auth-Ok\" is 0", kPassport, header("0"), E_FAIL, "did not confirm the CAS session"},
      {"\"Qolo-Auth-Ok\" is true", kPassport, header("true"), E_FAIL, "did not confirm the CAS session"},
      {"service check answers 500", kPassport, Always([](auto& f) { f.status = 500; }),
       E_FAIL, "/api/passport/login answered HTTP 500"},
      {"service check redirects to itself", kPassport, Always([](auto& f) { f.redirectLoop = true; }),
       E_FAIL, "no answer from"},
      {"service check drops the connection", kPassport, Always([](auto& f) { f.dropConnection = true; }),
       E_FAIL, "no answer from"},
      {"service check never answers", kPassport, Always([](auto& f) { f.neverAnswer = true; }),
       E_FAIL, "no answer from"},
      {"\"X-QOLO\" missing", kToken, Always([](auto& f) { f.omitHeader = "X-QOLO"; }),
       E_FAIL, "held no \"X-QOLO\" header"},
      {"token fetch answers 500", kToken, Always([](auto& f) { f.status = 500; }), E_FAIL, "no session token: "},
      {"token fetch never answers", kToken, Always([](auto& f) { f.neverAnswer = true; }),
       E_FAIL, "no session token: no answer from"},
      {"token fetch answers garbage: the body does not matter", kToken, Always([](auto& f) { f.garbageBody = true; }),
       S_OK, ""},
  };
  // One logon serves all rows: the loop never clears the cookies, so each silent login finds the
  // session open and gets as far as the service check.
  LogOnThroughPanel();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    server().setFault(c.path, c.fault);
    // A new client for each row, so no token from an earlier row can stand in for the fetch.
    KORLUMQoLoServices client(KORUnicodeString(community().c_str()), nullptr);
    EXPECT_EQ(client.Login(0), c.expected) << Trace();
    EXPECT_NE(client.GetLastFailure().Utf8().find(c.failure), std::string::npos) << client.GetLastFailure().Utf8();
    server().clearFaults();
    server().clearRequests();
  }
}

TEST_F(WebClientTest, TokenIsTheHeaderValueExactlyAsReceived) {
  LogOnThroughPanel();
  devserver::Fault given;
  given.headerName = "X-QOLO";
  // Mixed case, a slash and an equals sign would show up folding, decoding or cutting at a
  // separator.
  given.headerValue = "tok-Exact/Value=1";
  // Only the login's token fetch gets this made-up value.
  given.remaining = 1;
  server().setFault(kToken, given);
  KORLUMQoLoServices client(KORUnicodeString(community().c_str()), nullptr);
  ASSERT_EQ(client.Login(0), S_OK);
  server().clearRequests();
  KORUnicodeString type;
  int limit = 0;
  // The failure is expected and serves the test: the request has been recorded by then, and its
  // header shows what the client stored. The single recorded request also shows that the refused
  // token led to no second attempt.
  EXPECT_EQ(client.GetInfoFromExtension("kvmd", type, limit), E_FAIL) << "the server does not know that token";
  const auto requests = server().requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(HeaderValue(requests[0], "X_QOLO"), "tok-Exact/Value=1");
}

TEST_F(WebClientTest, NonAsciiAddressesAreBuiltFromTheirBytes) {
  // More bytes than characters: the addresses must be sized from the UTF-8 form.
  LogOnThroughPanel();
  // Three letters of two bytes and three characters of three bytes make 15 bytes for 6 characters.
  // A buffer sized by characters would be 9 bytes short and cut into the "api/passport/login" at
  // the end.
  const std::string address = community() + "\xc3\xa4\xc3\xb6\xc3\xbc\xe6\xa8\xa1\xe5\x9e\x8b\xe5\x9e\x8b/";
  KORLUMQoLoServices client(KORUnicodeString(address.c_str()), nullptr);
  // The session is live, so even a silent login sends its service check, and that request is what
  // the test looks at.
  EXPECT_EQ(client.Login(0), E_FAIL) << "no community lives there";
  const auto requests = server().requests();
  ASSERT_FALSE(requests.empty()) << Trace();
  const std::string& target = requests[0].target;
  const std::string suffix = "api/passport/login";
  // Guards the subtraction below, which would wrap around for a target shorter than the suffix and
  // make substr throw.
  ASSERT_GE(target.size(), suffix.size());
  EXPECT_EQ(target.substr(target.size() - suffix.size()), suffix);
  // The suffix alone would also fit a target that had lost the non-ASCII part. The slash and the
  // suffix make 19 bytes, so the target must exceed 24, leaving more than 5 bytes for the path
  // between them.
  EXPECT_GT(target.size(), std::string("/").size() + suffix.size() + 5) << target;
}
