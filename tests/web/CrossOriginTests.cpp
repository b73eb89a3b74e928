// A server that redirects to another one: the caller's header lines (the session token) and
// bodies never reach the other server, and nothing the other server answers counts.
#include <gtest/gtest.h>

#include <LUMPublishCommon/platform/KORHttpClient.h>

#include <atomic>
#include <string>

#include "host/web/KORHttpRedirect.h"
#include "tests/support/TestServers.h"
#include "tests/web/WebTestFixture.h"

namespace {

constexpr unsigned long coalesce = KORHttpClient::FlagCoalesceWithComma;

// Counts whatever reaches it; answers like the server it pretends to be.
class OtherServer {
 public:
  // The handlers capture this and are registered before the server starts. GET and POST share one
  // handler, so a redirected request is counted whichever method it arrives with.
  OtherServer() {
    auto& s = _Server.server();
    const auto answer = [this](const httplib::Request& q, httplib::Response& r) {
      ++hits;
      // Sends the visitor on to the address in the "to" parameter, which closes the round trip.
      // The hit has already been counted by then.
      if (q.path == "/back") return r.set_redirect(q.get_param_value("to"), 302);
      // These answers look like a valid token, confirmation and upload result. A client that
      // wrongly accepted them would appear to succeed, which is what the tests must be able to
      // notice.
      r.set_header("X-QOLO", "token-of-the-other-server");
      r.set_header("Qolo-Auth-Ok", "1");
      r.set_content("{\"mediaUploaded\":{\"id_media\":\"999\"}}", "application/json");
    };
    s.Get(".*", answer);
    s.Post(".*", answer);
    _Server.Start();
  }
  std::string Url(const std::string& path) const { return _Server.Url(path); }
  std::atomic<int> hits{0};

 private:
  // Listens on another loopback address, so it is a different host and not just a different port.
  // Declared after hits, so it is destroyed before the counter its handlers write to.
  LoopbackHttpServer _Server{"127.0.0.2"};
};

// Pairs the server a client asks with the one it gets redirected to, and counts the requests at
// both ends.
class CrossOriginTest : public WebTest {
 protected:
  void SetUp() override {
    WebTest::SetUp();
    auto& s = asked.server();
    // /redirect/<status>/<path on the other server>
    const auto redirect = [this](const httplib::Request& q, httplib::Response& r) {
      ++askedHits;
      // For /redirect/307/steal the first group gives status 307 and the second gives "steal", so
      // Location becomes /steal on the other server.
      r.status = std::stoi(q.matches[1]);
      r.set_header("Location", other.Url("/" + std::string(q.matches[2])));
    };
    s.Get(R"(/redirect/(\d+)/(.*))", redirect);
    s.Post(R"(/redirect/(\d+)/(.*))", redirect);
    // Out to the other server and back, as the CAS logon goes.
    s.Get("/round-trip", [this](const httplib::Request&, httplib::Response& r) {
      r.set_redirect(other.Url("/back?to=" + asked.Url("/home")), 302);
    });
    s.Get("/home", [](const httplib::Request& q, httplib::Response& r) {
      // Echoes the token line it received as an answer header, so a test can read from the client
      // what arrived after a hop.
      r.set_header("X-Seen-Token", q.get_header_value("X_QOLO"));
      r.set_content("home", "text/plain");
    });
    // The Location is relative, so the hop stays on the same scheme, host and port.
    s.Get("/same-origin-hop", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/home", 302); });
    asked.Start();
  }

  // The answer status of a client call, or "<failed>".
  static std::string Status(KORHttpClient& client) {
    ClientBuffer value;
    std::uint64_t length = 0, index = 0;
    if (client.GetResponseHeaders(&value.data, &length, &index, KORHttpClient::QueryStatusCode, nullptr) != 0)
      return "<failed>";
    return std::string(value.data, length);
  }

  OtherServer other;
  LoopbackHttpServer asked;
  std::atomic<int> askedHits{0};
};

// The five statuses that the tests expect to be handled as redirects. The expected hit count below
// depends on there being five.
const int redirects[] = {301, 302, 303, 307, 308};

// For each status, sends one GET with a token and two POSTs with a token and a body. All must fail
// on the client side, and the other server must see no request at all, not even one stripped of
// its headers.
TEST_F(CrossOriginTest, ATokenOrABodyNeverFollowsARedirectToAnotherServer) {
  for (const int status : redirects) {
    const std::string address = asked.Url("/redirect/" + std::to_string(status) + "/steal");
    SCOPED_TRACE(address);
    {
      // The extensions fetch, the synchronous GET with the session token.
      KORHttpClient get(nullptr, 1, 1);
      ASSERT_EQ(get.AddRequestHeaders("X_QOLO: secret-token\r\n", coalesce), 0);
      char* body = nullptr;
      int length = 0;
      EXPECT_NE(get.Get(address.c_str(), 1, &body, &length, nullptr), 0);
      EXPECT_EQ(body, nullptr);
    }
    // The upload (multipart) and the edit (form): token and body.
    const std::pair<const char*, std::string> bodies[] = {
        {"multipart/form-data; boundary=b",
         "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"m.kvmd\"\r\n\r\n" + std::string(4096, 'f') +
             "\r\n--b--\r\n"},
        {"application/x-www-form-urlencoded", "id_media=1&title=" + std::string(4096, 't')}};
    // The binding copies the pair out of the const array, so file.data() gives a writable pointer.
    for (auto [type, file] : bodies) {
      KORHttpClient post(nullptr, 1, 1);
      ASSERT_EQ(post.OpenRequest("POST", address.c_str(), KORHttpClient::FlagKeepConnection, nullptr), 0);
      post.AddRequestHeaders("X_QOLO: secret-token\r\n", coalesce);
      post.AddRequestHeaders((std::string("Content-Type: ") + type + "\r\n").c_str(), coalesce);
      // The asked server did answer, but with a redirect that may not be followed, so the send as
      // a whole counts as failed. Status and download must then fail as well instead of exposing a
      // partial result.
      EXPECT_NE(post.SendRequest(file.data(), file.size()), 0);
      EXPECT_EQ(Status(post), "<failed>") << "the other server's answer must not count";
      ClientBuffer answer;
      std::uint64_t size = 0;
      EXPECT_NE(post.Download(&size, &answer.data), 0);
    }
  }
  // One GET and two POSTs for five statuses make 15. This proves that the requests reached the
  // asked server; without it, zero hits on the other one could simply mean that nothing was sent.
  EXPECT_EQ(askedHits.load(), 3 * 5);
  EXPECT_EQ(other.hits.load(), 0) << "the other server received a request";
}

TEST_F(CrossOriginTest, OnlyAnAnswerOfTheServerAskedCounts) {
  // A bare request may go out and come back (the CAS round trip)...
  KORHttpClient client(nullptr, 1, 1);
  char* body = nullptr;
  int length = 0;
  ASSERT_EQ(client.Get(asked.Url("/round-trip").c_str(), 1, &body, &length, nullptr), 0);
  ClientBuffer owned{body};
  EXPECT_EQ(std::string(body, length), "home");
  // The single hit is the visit to /back, so the chain really left the origin before it came home.
  EXPECT_EQ(other.hits.load(), 1);

  // ...but when the chain ends at the other server, its answer (a token, a confirmation) is no
  // answer: the token fetch and the service check fail.
  for (const int status : redirects) {
    KORHttpClient check(nullptr, 1, 1);
    // The request carries no added header lines or body, so leaving is allowed; the failure comes
    // from where the chain ends. The out pointers are null because just the result matters here.
    EXPECT_NE(check.Get(asked.Url("/redirect/" + std::to_string(status) + "/tk").c_str(), 1, nullptr, nullptr, nullptr), 0);
    ClientBuffer token;
    std::uint64_t size = 0, index = 0;
    // The other server did set X-QOLO, so finding it here would mean that a foreign answer was
    // kept.
    EXPECT_NE(check.GetResponseHeaders(&token.data, &size, &index, KORHttpClient::QueryCustom, "X-QOLO"), 0);
    EXPECT_EQ(token.data, nullptr);
  }
}

// The counterpart to the refusals above: /home is reached through a redirect and must still
// receive the token line, because the origin did not change.
TEST_F(CrossOriginTest, HopsWithinTheOriginKeepTheHeaderLines) {
  KORHttpClient client(nullptr, 1, 1);
  ASSERT_EQ(client.AddRequestHeaders("X_QOLO: secret-token\r\n", coalesce), 0);
  char* body = nullptr;
  int length = 0;
  ASSERT_EQ(client.Get(asked.Url("/same-origin-hop").c_str(), 1, &body, &length, nullptr), 0);
  ::operator delete(body);
  ClientBuffer seen;
  std::uint64_t size = 0, index = 0;
  ASSERT_EQ(client.GetResponseHeaders(&seen.data, &size, &index, KORHttpClient::QueryCustom, "X-Seen-Token"), 0);
  EXPECT_STREQ(seen.data, "secret-token");
}

// Tests the redirect decision by itself, without a network. In the table, follow with fails set
// means that the answer is a redirect which must not be carried out; neither set means that the
// answer itself is the result. The expected method and body are compared just for redirects that
// go ahead.
TEST(RedirectDecision, MethodsBodiesAndOrigins) {
  const auto asked = *KORParseUrl("https://svc.example/api");
  const struct {
    const char* label;
    KORHttpHop current;
    long status;
    const char* location;
    bool follow;
    bool fails;
    const char* method;
    bool body;
  } cases[] = {
      {"303 turns a POST into a GET", {"POST", "https://svc.example/a", true, true}, 303, "/b", true, false, "GET", false},
      {"302 of a POST too", {"POST", "https://svc.example/a", true, true}, 302, "/b", true, false, "GET", false},
      {"307 repeats a POST on the same origin", {"POST", "https://svc.example/a", true, true}, 307, "/b", true, false, "POST", true},
      {"308 of a POST to another origin fails", {"POST", "https://svc.example/a", true, false}, 308, "https://x.example/", true, true, "", false},
      {"another port is another origin", {"GET", "https://svc.example/a", false, true}, 302, "https://svc.example:8443/", true, true, "", false},
      {"a bare GET may leave", {"GET", "https://svc.example/a", false, false}, 302, "https://cas.example/login", true, false, "GET", false},
      {"not when it must stay", {"GET", "https://svc.example/a", false, false, false}, 302, "https://cas.example/login", true, true, "", false},
      {"https to http fails, even on the same host", {"GET", "https://svc.example/a", false, false}, 301, "http://svc.example/a", true, true, "", false},
      {"no Location: the answer itself", {"GET", "https://svc.example/a", false, true}, 302, nullptr, false, false, "", false},
      {"not a redirect", {"GET", "https://svc.example/a", false, true}, 304, "/b", false, false, "", false},
      {"only http and https", {"GET", "https://svc.example/a", false, false}, 302, "file:///etc/passwd", true, true, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string location = c.location ? c.location : "";
    // A missing Location is passed as a null pointer, which differs from an empty one. The string
    // is a local of the loop body, so it outlives the call that reads it.
    const auto d = KORDecideRedirect(asked, c.current, c.status, c.location ? &location : nullptr);
    EXPECT_EQ(d.follow, c.follow);
    EXPECT_EQ(!d.error.empty(), c.fails) << d.error;
    if (c.follow && !c.fails) {
      EXPECT_EQ(d.next.method, c.method);
      EXPECT_EQ(d.next.carriesBody, c.body);
    }
  }
}

}  // namespace
