/*
 * Checks the HTTP client against real loopback servers: the exact bytes it sends, how it reads
 * answers and redirects, what the journal records, and how it fails. The upload tests watch
 * progress reports and the event loop during a synchronous send, and the last test drives the body
 * filler without any network. Raw servers are used where bytes matter, httplib routes where
 * behaviour does. Settings, hooks and the observer are set through static calls, before the
 * request they are meant to affect.
 */
#include <gtest/gtest.h>

#include <LUMPublishCommon/platform/KORHttpClient.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "host/system/KOREventLoop.h"
#include "host/web/KORHttpBodyFill.h"
#include "host/web/KORHttpJournal.h"
#include "host/web/KORHttpSettings.h"
#include "host/web/KORHttpTransferProgress.h"
#include "tests/support/TestServers.h"
#include "tests/web/WebTestFixture.h"

namespace {

constexpr unsigned long coalesce = KORHttpClient::FlagCoalesceWithComma;

// Needs a complete head. The last line ends where the blank line begins, so start then moves past
// end and the loop stops.
std::vector<std::string> HeadLines(const std::string& request) {
  std::vector<std::string> lines;
  const std::size_t end = request.find("\r\n\r\n");
  std::size_t start = 0;
  while (start < end) {
    const std::size_t eol = request.find("\r\n", start);
    lines.push_back(request.substr(start, eol - start));
    start = eol + 2;
  }
  return lines;
}

std::string HeaderValue(KORHttpClient& client, unsigned long query, const char* name, int* result = nullptr) {
  ClientBuffer value;
  // Both start with values no answer here would have, so the checks below show that the client
  // wrote them; index must become 0 on failure too.
  std::uint64_t length = 99, index = 7;
  const int r = client.GetResponseHeaders(&value.data, &length, &index, query, name);
  if (result) *result = r;
  EXPECT_EQ(index, 0u);
  if (r != 0) {
    EXPECT_EQ(value.data, nullptr);
    return "<absent>";
  }
  // The length leaves out the terminating NUL.
  EXPECT_EQ(std::strlen(value.data), length);
  return std::string(value.data, length);
}

class HttpClientTest : public WebTest {};

TEST_F(HttpClientTest, PostSendsOnlyTheCallersHeadersInOrderAndTheExactBody) {
  // The explicit length of 62 keeps the NUL inside the five-byte body, where a plain literal would
  // be cut: 57 bytes of head with its blank line, then 5 of body.
  RawCaptureServer raw(std::string("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nr\0s\r\n", 62));
  KORHttpClient client(nullptr, 1, 1);
  ASSERT_EQ(client.OpenRequest("POST", raw.Url("/api/up?x=1").c_str(), KORHttpClient::FlagKeepConnection, nullptr), 0);
  for (const char* line : {"X_QOLO: tok\r\n", "Content-Type: multipart/form-data; boundary=--b\r\n",
                           "Accept: application/json; charset=utf-8\r\n", "Cache-control: no-cache\r\n", "X-Empty: \r\n"})
    ASSERT_EQ(client.AddRequestHeaders(line, coalesce), 0) << line;
  // Sixteen bytes: the fifteen spelled out and the literal's own closing NUL. The NULs, the 0xff
  // and the blank line inside would expose a client that treats the body as text.
  std::string body("a\0b\r\n\xff\r\n\r\n--b--", 16);
  ASSERT_EQ(client.SendRequest(body.data(), body.size()), 0);

  const auto requests = raw.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto head = HeadLines(requests[0]);
  const std::string host = raw.Url("").substr(7);
  // The whole head is compared, so an extra header, such as a default Accept, fails the test as
  // much as a wrong order does. The empty header is still sent, without its trailing space.
  const std::vector<std::string> expected = {"POST /api/up?x=1 HTTP/1.1",
                                             "Host: " + host,
                                             "User-Agent: KORPlatform/0.1",
                                             "X_QOLO: tok",
                                             "Content-Type: multipart/form-data; boundary=--b",
                                             "Accept: application/json; charset=utf-8",
                                             "Cache-control: no-cache",
                                             "X-Empty:",
                                             "Content-Length: 16"};
  EXPECT_EQ(head, expected);
  // The body holds a blank line of its own; the first one found is the end of the head.
  EXPECT_EQ(requests[0].substr(requests[0].find("\r\n\r\n") + 4), body);

  ClientBuffer answer;
  std::uint64_t size = 0;
  ASSERT_EQ(client.Download(&size, &answer.data), 0);
  ASSERT_EQ(size, 5u);
  EXPECT_EQ(std::string(answer.data, 5), std::string("r\0s\r\n", 5));
  // A NUL follows the answer and is not counted in its size.
  EXPECT_EQ(answer.data[5], '\0');
  EXPECT_EQ(client.CloseRequest(), 0);
}

TEST_F(HttpClientTest, GetAddsNoAcceptNoContentTypeAndRefusesBrokenHeaderLines) {
  RawCaptureServer raw("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
  KORHttpClient client(nullptr, 1, 1);
  // A missing colon, a missing name, and a bare line feed or carriage return inside a line must
  // each be refused; the head checked below shows that nothing of them was kept.
  for (const char* bad : {"No colon here\r\n", ": no name\r\n", "X-A: 1\nX-B: 2\r\n", "X-A: a\rb\r\n"})
    EXPECT_NE(client.AddRequestHeaders(bad, coalesce), 0) << bad;
  // One call may carry several complete lines, which are sent as separate headers.
  ASSERT_EQ(client.AddRequestHeaders("X-One: 1\r\nX-Two: 2\r\n", coalesce), 0);
  // Starts as a non-null pointer, with -1 as length, so that the checks prove Get() resets both
  // when the answer has no body.
  char* body = reinterpret_cast<char*>(1);
  int length = -1, extra = -1;
  ASSERT_EQ(client.Get(raw.Url("/g").c_str(), 1, &body, &length, &extra), 0);
  EXPECT_EQ(body, nullptr);
  EXPECT_EQ(length, 0);
  const auto head = HeadLines(raw.Requests().at(0));
  // Exactly five lines: anything the client added on its own, such as an Accept or a Content-Type,
  // would raise the count.
  ASSERT_EQ(head.size(), 5u);
  EXPECT_EQ(head[0], "GET /g HTTP/1.1");
  EXPECT_EQ(head[2], "User-Agent: KORPlatform/0.1");
  EXPECT_EQ(head[3], "X-One: 1");
  EXPECT_EQ(head[4], "X-Two: 2");
  EXPECT_EQ(HeaderValue(client, KORHttpClient::QueryStatusCode, nullptr), "204");
}

class HttpResponseTest : public WebTest {
 protected:
  void SetUp() override {
    WebTest::SetUp();
    auto& s = server.server();
    // The chain runs /start, /hop, /final. X-Hop has another value at each stop, so a lookup shows
    // which response the client answers from.
    s.Get("/start", [](const httplib::Request&, httplib::Response& r) {
      r.set_header("X-Hop", "first");
      r.set_redirect("/hop");
    });
    s.Get("/hop", [](const httplib::Request&, httplib::Response& r) {
      r.set_header("X-Hop", "second");
      r.set_redirect("/final?ticket=ST-1-secret&keep=1", 303);
    });
    s.Get("/final", [](const httplib::Request&, httplib::Response& r) {
      r.status = 201;
      r.set_header("X-Hop", "final");
      r.set_header("Qolo-Auth-Ok", "1");
      r.set_header("X-Blank", "");
      r.set_content(std::string("\0\x01\xff body", 8), "application/octet-stream");
    });
    s.Get("/loop", [&](const httplib::Request&, httplib::Response& r) {
      ++loopHits;
      r.set_redirect("/loop");
    });
    // Leads from http to another scheme, for the check that the limit on schemes also holds after
    // a redirect.
    s.Get("/to-file", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("file:///etc/hostname"); });
    server.Start();
  }
  LoopbackHttpServer server;
  std::atomic<int> loopHits{0};
};

TEST_F(HttpResponseTest, AnswersTheLastResponseOfARedirectChain) {
  KORHttpClient client(nullptr, 1, 1);
  char* body = nullptr;
  int length = 0;
  ASSERT_EQ(client.Get(server.Url("/start").c_str(), 1, &body, &length, nullptr), 0);
  ClientBuffer owned{body};
  ASSERT_EQ(length, 8);
  EXPECT_EQ(std::string(body, 8), std::string("\0\x01\xff body", 8));
  EXPECT_EQ(body[8], '\0');

  EXPECT_EQ(HeaderValue(client, KORHttpClient::QueryStatusCode, nullptr), "201");
  // The server sets only the number 201; the text comes from the status line it sends.
  EXPECT_EQ(HeaderValue(client, KORHttpClient::QueryStatusText, nullptr), "Created");
  // Header names are looked up without regard to case, here in both directions.
  EXPECT_EQ(HeaderValue(client, KORHttpClient::QueryCustom, "x-hop"), "final");
  EXPECT_EQ(HeaderValue(client, KORHttpClient::QueryCustom, "QOLO-AUTH-OK"), "1");
  int result = 0;
  // A header that is present but empty succeeds with an empty value, while a missing one fails;
  // the result code tells them apart.
  EXPECT_EQ(HeaderValue(client, KORHttpClient::QueryCustom, "X-Blank", &result), "");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(HeaderValue(client, KORHttpClient::QueryCustom, "X-QOLO", &result), "<absent>");
  EXPECT_NE(result, 0);
  EXPECT_EQ(HeaderValue(client, 12345, nullptr, &result), "<absent>");
  EXPECT_NE(result, 0);
}

TEST_F(HttpResponseTest, ARedirectLoopFailsAfterTheMaximum) {
  KORHttpSettingsValues v = KORHttpSettings::Current();
  v.maxRedirects = 4;
  KORHttpSettings::Set(v);
  KORHttpClient client(nullptr, 1, 1);
  char* body = nullptr;
  int length = 0;
  EXPECT_NE(client.Get(server.Url("/loop").c_str(), 1, &body, &length, nullptr), 0);
  EXPECT_EQ(body, nullptr);
  // The first request plus the four redirects allowed make five hits; the fifth redirect is not
  // followed.
  EXPECT_EQ(loopHits.load(), 5);
  int result = 0;
  // After the failure there is no status to ask for, not even that of the last redirect.
  HeaderValue(client, KORHttpClient::QueryStatusCode, nullptr, &result);
  EXPECT_NE(result, 0);
}

TEST_F(HttpResponseTest, SpeaksOnlyHttpAndHttps) {
  // The ftp and dict addresses name the port of the running server, so a refused connection cannot
  // be the reason they fail.
  for (const std::string& address : {std::string("file:///etc/hostname"), "ftp://127.0.0.1:" + std::to_string(server.Port()) + "/",
                                    "dict://127.0.0.1:" + std::to_string(server.Port()) + "/", server.Url("/to-file"),
                                    std::string("not an address")}) {
    KORHttpClient client(nullptr, 1, 1);
    char* body = nullptr;
    int length = 0;
    EXPECT_NE(client.Get(address.c_str(), 1, &body, &length, nullptr), 0) << address;
    EXPECT_EQ(body, nullptr) << address;
  }
}

TEST_F(HttpResponseTest, JournalSeesMaskedAddressesStatusAndSizes) {
  std::vector<KORHttpExchange> seen;
  KORHttpJournal::SetObserver([&](const KORHttpExchange& e) { seen.push_back(e); });
  KORHttpClient client(nullptr, 1, 1);
  char* body = nullptr;
  int length = 0;
  ASSERT_EQ(client.Get(server.Url("/start").c_str(), 1, &body, &length, nullptr), 0);
  ::operator delete(body);
  // The whole chain is one exchange: the address asked for, the one finally reached, and two
  // redirects between them. The ticket is masked while the parameter after it stays readable.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].address, server.Url("/start"));
  EXPECT_EQ(seen[0].finalAddress, server.Url("/final?ticket=***&keep=1"));
  EXPECT_EQ(seen[0].status, 201);
  EXPECT_EQ(seen[0].redirects, 2);
  EXPECT_EQ(seen[0].bytesReceived, 8u);
  EXPECT_TRUE(seen[0].error.empty());
}

// The table covers values hidden in the query, user information before the host, and a session id
// in the path. Parameter names stay, an empty value stays empty, a long run of one letter is kept,
// and a fragment is dropped.
TEST(HttpJournalMask, HidesSecretsAndKeepsTheRest) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"http://h/cas/login?service=http://c/api/passport/login", "http://h/cas/login?service=http://c/api/passport/login"},
      {"http://h/p?ticket=ST-12-abc&x=1", "http://h/p?ticket=***&x=1"},
      {"https://u:pw@h:8/p?access_token=abc&Session=1&page=2", "https://***@h:8/p?access_token=***&Session=***&page=2"},
      {"http://h/p?id=TGT-99-zz&q=aaaaaaaaaaaaaaaaaaaaaaaa&t=4f9c2b7d1e8a4f9c2b7d1e8a#frag",
       "http://h/p?id=***&q=aaaaaaaaaaaaaaaaaaaaaaaa&t=***"},
      {"http://h/p?X_QOLO=x&password=&empty", "http://h/p?X_QOLO=***&password=&empty"},
      {"http://h/cas/login;jsessionid=A1B2;v=1/x?service=s", "http://h/cas/login;jsessionid=***;v=1/x?service=s"},
  };
  for (const auto& c : cases) EXPECT_EQ(KORHttpJournal::MaskAddress(c.in), c.out) << c.in;
}

TEST_F(HttpClientTest, SilentServersAndClosedPortsFailWithinTheTimeouts) {
  // Must come before the requests, which would otherwise wait for the normal timeouts on the
  // silent server.
  UseShortTimeouts();
  SilentServer silent;
  const std::string closed = "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/";
  // Two ways to fail: the silent server accepts the connection and never answers, the closed port
  // refuses it.
  for (const std::string& address : {silent.Url("/never"), closed}) {
    KORHttpClient get(nullptr, 1, 1);
    char* body = nullptr;
    int length = 0;
    EXPECT_NE(get.Get(address.c_str(), 1, &body, &length, nullptr), 0) << address;

    KORHttpClient post(nullptr, 1, 1);
    // Opening succeeds even for the closed port, so the failure has to show in SendRequest, and in
    // the Download after it.
    ASSERT_EQ(post.OpenRequest("POST", address.c_str(), KORHttpClient::FlagKeepConnection, nullptr), 0);
    char payload[] = "x=1";
    EXPECT_NE(post.SendRequest(payload, 3), 0) << address;
    ClientBuffer answer;
    std::uint64_t size = 0;
    EXPECT_NE(post.Download(&size, &answer.data), 0);
    post.CloseRequest();
  }
}

class HttpUploadTest : public WebTest {
 protected:
  void SetUp() override {
    WebTest::SetUp();
    server.server().Post("/upload", [&](const httplib::Request& q, httplib::Response& r) {
      // The handler runs once the body has been read, so the count stays 0 for an upload that is
      // broken off.
      received = q.body.size();
      r.set_content("stored", "text/plain");
    });
    server.Start();
  }
  LoopbackHttpServer server;
  std::atomic<std::size_t> received{0};
};

TEST_F(HttpUploadTest, ProgressReachesTheHookAndTheLoopKeepsTurning) {
  // 24 MiB, 25165824 bytes, so that the transfer lasts long enough for the loop to turn while it
  // runs.
  std::string body(24u << 20, 'z');
  std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
  KORHttpTransferProgress::SetHook([&](std::uint64_t sent, std::uint64_t total) {
    reports.emplace_back(sent, total);
    return true;
  });
  bool posted = false;
  bool moduleWorkRan = false;
  // Two kinds of work are queued before the transfer. Host work has to run during it, while module
  // work has to wait for RunPending() below, so that module code is not entered again in the
  // middle of its own call.
  KOREventLoop::Main().PostHostWork([&] { posted = true; });
  KOREventLoop::Main().Post([&] { moduleWorkRan = true; });

  KORHttpClient client(nullptr, 1, 1);
  ASSERT_EQ(client.OpenRequest("POST", server.Url("/upload").c_str(), KORHttpClient::FlagKeepConnection, nullptr), 0);
  ASSERT_EQ(client.SendRequest(body.data(), body.size()), 0);
  EXPECT_TRUE(posted) << "the event loop did not run during the transfer";
  EXPECT_FALSE(moduleWorkRan) << "module work ran inside the synchronous transfer";
  KOREventLoop::Main().RunPending();
  EXPECT_TRUE(moduleWorkRan);
  EXPECT_EQ(received.load(), body.size());
  ASSERT_FALSE(reports.empty());
  // The total is the same in each report and the sent count never falls; equal neighbours are
  // allowed. The last report has to reach the full size.
  for (std::size_t i = 0; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i].second, body.size());
    if (i) {
      EXPECT_GE(reports[i].first, reports[i - 1].first);
    }
  }
  EXPECT_EQ(reports.back().first, body.size());
}

TEST_F(HttpUploadTest, AHookThatCancelsFailsTheSend) {
  std::string body(24u << 20, 'z');
  int calls = 0;
  // The first call gives 1 < 2 and goes on, the second gives 2 < 2 and cancels. A count of exactly
  // 2 afterwards shows that the hook is not asked again.
  KORHttpTransferProgress::SetHook([&](std::uint64_t, std::uint64_t) { return ++calls < 2; });
  KORHttpClient client(nullptr, 1, 1);
  ASSERT_EQ(client.OpenRequest("POST", server.Url("/upload").c_str(), KORHttpClient::FlagKeepConnection, nullptr), 0);
  EXPECT_NE(client.SendRequest(body.data(), body.size()), 0);
  EXPECT_EQ(calls, 2);
  int result = 0;
  HeaderValue(client, KORHttpClient::QueryStatusCode, nullptr, &result);
  EXPECT_NE(result, 0);
  EXPECT_EQ(received.load(), 0u);
}

// A filler that writes its part in order and checks, at every call, that no byte after the ones
// it wrote is ready to be sent; it fails the call that begins at `failAt`.
struct CheckingFiller final : KORHttpBodyFiller {
  char* part = nullptr;
  // The default is never reached by done, so a filler without a chosen point does not fail.
  std::uint64_t failAt = UINT64_MAX;
  KORHttpBodyFill* fill = nullptr;
  // done counts the bytes written into the part, before the bytes of the body in front of it;
  // their sum is how much may be ready when a call begins.
  std::uint64_t done = 0, before = 0;
  std::vector<std::uint64_t> blocks;
  int Fill(char* at, std::uint64_t count) override {
    EXPECT_EQ(at, part + done) << "the blocks come in order, one after the other";
    EXPECT_EQ(fill->Ready(), before + done) << "a byte was ready before it was written";
    // Blocks need not begin exactly at failAt, so the first call starting at or beyond it fails,
    // and done may by then be larger than failAt. Nothing of the failed block is written.
    if (done >= failAt) return 1;
    std::memset(at, 'p', count);
    done += count;
    blocks.push_back(count);
    return 0;
  }
};

TEST(HttpBodyFill, BytesBecomeReadyOnlyOnceWrittenAndNeverPastAFailedBlock) {
  // The part lies between two small stretches that need no filling: 100 + 73400320 + 60 bytes,
  // 73400480 in all. They show whether the fill counts from the right place and holds back the
  // tail.
  constexpr std::uint64_t kBefore = 100, kPart = 70u << 20, kAfter = 60;
  std::vector<char> body(kBefore + kPart + kAfter);
  struct Case {
    const char* label;
    std::uint64_t failAt;
    bool started;
  };
  // Start() reports the outcome of the first block, so it is false only where that block fails; a
  // failure further on shows later, through Failed().
  const Case cases[] = {{"written whole", UINT64_MAX, true}, {"failing half-way", 20u << 20, true},
                        {"failing in the first block", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CheckingFiller filler;
    filler.part = body.data() + kBefore;
    filler.failAt = c.failAt;
    filler.before = kBefore;
    KORHttpBodyFill fill(body.size(), filler.part, kBefore, kPart, filler);
    // Set before Start(), because Fill() uses this pointer from its first call on.
    filler.fill = &fill;
    EXPECT_EQ(fill.Ready(), kBefore) << "the bytes before the part are ready from the start";
    EXPECT_EQ(fill.Start(), c.started);
    // The sender's wait ends when the fill does, whichever way.
    for (std::uint64_t ready = fill.Ready(); ready < body.size() && !fill.Failed();)
      ready = fill.WaitBeyond(ready, std::chrono::seconds(20));
    // The filler's counters are plain fields, so they are read only after the fill has been
    // stopped.
    fill.Stop();
    if (c.failAt == UINT64_MAX) {
      EXPECT_FALSE(fill.Failed());
      // Once the part is complete, the 60 bytes after it count as ready too.
      EXPECT_EQ(fill.Ready(), body.size());
      EXPECT_EQ(filler.done, kPart);
      EXPECT_LT(filler.blocks.front(), filler.blocks.back()) << "the first block is small, the later ones larger";
    } else {
      EXPECT_TRUE(fill.Failed());
      // A failure in the first block leaves exactly 100 bytes ready. The tail stays held back
      // although its bytes need no filling, since sending it would leave a gap.
      EXPECT_EQ(fill.Ready(), kBefore + filler.done) << "nothing past the failed block, the bytes after the part least of all";
      EXPECT_GE(filler.done, c.failAt);
    }
  }
}

}  // namespace
