// The fault switches, each once, on a request with a header and a JSON body (api/index/tk).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "tests/devserver/DevServerFixture.h"
#include "tests/support/BoundedWait.h"

namespace devserver_test {
namespace {

using nlohmann::json;

// One row of the table: a fault and the check that compares the faulty answer with the normal one
// taken in SetUp.
struct FaultCase {
  const char* name;
  devserver::Fault fault;
  std::function<void(const HttpAnswer& normal, const HttpAnswer& faulty, const std::string& url)> check;
};

// Sets the count after the caller's changes, so each fault built here acts on one request only.
devserver::Fault with(std::function<void(devserver::Fault&)> set) {
  devserver::Fault f;
  set(f);
  f.remaining = 1;
  return f;
}

class LoggedOnTest : public DevServerTest {
 protected:
  // The base class must start the server before the login. The answer kept in normal is the
  // reference for later comparisons; if an assertion fails here the test body is skipped, so tests
  // may dereference its X-QOLO header.
  void SetUp() override {
    DevServerTest::SetUp();
    browserLogin(browser, *server, kAlice, kAlicePassword);
    tokenUrl = communityAddress("api/index/tk");
    normal = browser.get(tokenUrl);
    ASSERT_EQ(normal.status, 200);
    ASSERT_TRUE(normal.header("X-QOLO"));
  }
  CurlSession browser;
  std::string tokenUrl;
  HttpAnswer normal;
};

TEST_F(LoggedOnTest, EachFaultSwitchActsOnceThenTheAnswerIsNormalAgain) {
  const std::vector<FaultCase> cases = {
      {"status", with([](auto& f) { f.status = 503; }),
       [](const auto& n, const auto& a, const auto&) {
         EXPECT_EQ(a.status, 503);
         // Only the status is replaced: the token is still in the answer and is the same one for
         // the whole session.
         EXPECT_EQ(a.header("X-QOLO"), n.header("X-QOLO"));
       }},
      {"omitHeader", with([](auto& f) { f.omitHeader = "X-QOLO"; }),
       [](const auto&, const auto& a, const auto&) {
         EXPECT_EQ(a.status, 200);
         EXPECT_FALSE(a.header("X-QOLO"));
       }},
      {"wrongHeader", with([](auto& f) { f.headerName = "X-QOLO"; f.headerValue = "not-the-token"; }),
       [](const auto&, const auto& a, const auto&) {
         EXPECT_EQ(a.header("X-QOLO"), "not-the-token");
         // The wrong value must replace the real header, not stand beside it.
         EXPECT_EQ(a.headerCount("X-QOLO"), 1u);
       }},
      {"garbageBody", with([](auto& f) { f.garbageBody = true; }),
       [](const auto&, const auto& a, const auto&) {
         EXPECT_EQ(a.status, 200);
         EXPECT_FALSE(a.body.empty());
         EXPECT_FALSE(json::accept(a.body)) << a.body;
       }},
      {"truncatedJson", with([](auto& f) { f.truncatedJson = true; }),
       [](const auto& n, const auto& a, const auto&) {
         EXPECT_FALSE(a.body.empty());
         EXPECT_LT(a.body.size(), n.body.size());
         EXPECT_EQ(n.body.rfind(a.body, 0), 0u) << "a prefix of the real answer";
         EXPECT_FALSE(json::accept(a.body));
       }},
      {"errorCode", with([](auto& f) { f.errorCode = "E_BUSY"; f.errorMsg = "Try later"; }),
       [](const auto&, const auto& a, const auto&) {
         EXPECT_EQ(a.status, 200);
         // Comparing parsed JSON ignores spacing and member order but still fails on an extra
         // member.
         EXPECT_EQ(json::parse(a.body), json::parse(R"({"errorcode":"E_BUSY","errormsg":"Try later"})"));
         EXPECT_FALSE(a.header("X-QOLO")) << "the handler did not run";
       }},
      {"errorCodeWithoutMessage", with([](auto& f) { f.errorCode = "500"; }),
       [](const auto&, const auto& a, const auto&) {
         // Without a message the errormsg member must be absent, not empty.
         EXPECT_EQ(json::parse(a.body), json::parse(R"({"errorcode":"500"})"));
       }},
      {"answerBody", with([](auto& f) { f.answerBody = R"({"result":{"message":"queued"}})"; }),
       [](const auto&, const auto& a, const auto&) {
         EXPECT_EQ(a.status, 200);
         EXPECT_EQ(a.body, R"({"result":{"message":"queued"}})");
         EXPECT_FALSE(a.header("X-QOLO")) << "the handler did not run";
       }},
      {"redirectLoop", with([](auto& f) { f.redirectLoop = true; }),
       [](const auto&, const auto& a, const auto& url) {
         EXPECT_EQ(a.status, 302);
         // The answer points back at the address just asked for. This client does not follow
         // redirects by default, so the test sees the 302 itself instead of circling.
         EXPECT_EQ(a.header("Location"), url);
       }},
      {"dropConnection", with([](auto& f) { f.dropConnection = true; }),
       [](const auto&, const auto& a, const auto&) {
         // The connection closes before a single response byte, so curl has no status to report.
         EXPECT_EQ(a.code, CURLE_GOT_NOTHING);
         EXPECT_EQ(a.status, 0);
       }},
      {"delay", with([](auto& f) { f.delayMs = 30; }),
       [](const auto& n, const auto& a, const auto&) {
         // Only the unchanged answer is checked, not the elapsed time, which would depend on the
         // load of the machine.
         EXPECT_EQ(a.status, 200);
         EXPECT_EQ(a.header("X-QOLO"), n.header("X-QOLO"));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server->setFault("/api/index/tk", c.fault);
    // On a fresh connection: curl silently repeats a request whose reused connection died.
    browser.setFreshConnections(true);
    HttpAnswer faulty = browser.get(tokenUrl);
    browser.setFreshConnections(false);
    c.check(normal, faulty, tokenUrl);
    // The single use is spent, so the same request must match the reference again in status, token
    // and body.
    HttpAnswer after = browser.get(tokenUrl);
    EXPECT_EQ(after.status, 200);
    EXPECT_EQ(after.header("X-QOLO"), normal.header("X-QOLO"));
    EXPECT_EQ(after.body, normal.body);
  }
}

TEST_F(LoggedOnTest, FaultsCountDownStayUntilClearedAndKeepToTheirPath) {
  devserver::Fault twice;
  twice.status = 500;
  twice.remaining = 2;
  server->setFault("/api/index/tk", twice);
  EXPECT_EQ(browser.get(tokenUrl + "?q=1").status, 500) << "the query is not part of the path";
  EXPECT_EQ(browser.get(tokenUrl).status, 500);
  // The two faulty answers above used up the count of 2, the one with a query included, so the
  // third request is normal.
  EXPECT_EQ(browser.get(tokenUrl).status, 200);

  // The count keeps its default here, and the fault then holds for all three requests until
  // clearFaults.
  devserver::Fault always;
  always.omitHeader = "Qolo-Auth-Ok";
  server->setFault("/api/passport/login", always);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(browser.get(serviceUrl()).header("Qolo-Auth-Ok"));
  EXPECT_TRUE(browser.get(tokenUrl).header("X-QOLO")) << "other paths untouched";
  server->clearFaults();
  EXPECT_EQ(browser.get(serviceUrl()).header("Qolo-Auth-Ok"), "1");
}

TEST_F(LoggedOnTest, DropMidBodyHangsUpWhileTheUploadIsBeingSent) {
  const std::string path = "/api/media/addmedia/include_documents/true";
  devserver::Fault cut;
  cut.dropMidBody = true;
  cut.remaining = 1;
  server->setFault(path, cut);
  // 8 MiB, or 8388608 bytes, is meant to be far more than socket buffers take at once, so the
  // hang-up falls while the client is still sending.
  const std::string bytes(8u << 20, 'x');
  // The path loses its leading slash because the community address already ends in one. The empty
  // "Expect:" stops curl from announcing the upload and waiting for a go-ahead before it sends the
  // body.
  HttpAnswer a = browser.postMultipart(communityAddress(path.substr(1)), "part.kvmd", bytes,
                                       {{"community_id", "1001"}}, {"X_QOLO: " + *normal.header("X-QOLO"), "Expect:"});
  EXPECT_NE(a.code, CURLE_OK);
  EXPECT_EQ(a.status, 0);
  auto recorded = server->requests().back();
  EXPECT_EQ(recorded.path, path);
  // The recorded size is what the server had received at the cut: some of the body, but less than
  // the file alone.
  EXPECT_GT(recorded.bodySize, 0u);
  EXPECT_LT(recorded.bodySize, bytes.size());
}

// Waits, within a bound, until the server has seen the request heads.
testing::AssertionResult arrived(const devserver::DevServer& server, const std::string& path, size_t count) {
  return WaitUntil("the arrival of " + path, [&] { return server.countRequests(path) >= count; },
                   std::chrono::seconds(10));
}

TEST_F(LoggedOnTest, HeldAndDelayedRequestsEndWhenTheServerStops) {
  devserver::Fault hold;
  hold.neverAnswer = true;
  server->setFault("/api/index/tk", hold);
  devserver::Fault slow;
  // 600000 ms is ten minutes, far beyond the test's other waits, so only the server's stop can end
  // this request in time.
  slow.delayMs = 10 * 60 * 1000;
  server->setFault("/api/passport/login", slow);
  // SetUp has already requested both paths; without clearing, the arrival checks below would
  // succeed before the threads have sent anything.
  server->clearRequests();

  std::atomic<int> finished{0};
  HttpAnswer held, delayed;
  // Each thread has its own session, as a curl handle must not be used by two threads at once. The
  // answers are read only after the joins.
  std::thread first([&] { CurlSession c; held = c.get(tokenUrl); ++finished; });
  std::thread second([&] { CurlSession c; delayed = c.get(serviceUrl()); ++finished; });
  EXPECT_TRUE(arrived(*server, "/api/index/tk", 1));
  EXPECT_TRUE(arrived(*server, "/api/passport/login", 1));
  EXPECT_EQ(finished, 0) << "no answer while the server runs";

  // TearDown resets the pointer again, which does nothing once it is empty.
  server.reset();  // must not wait for the held requests
  first.join();
  second.join();
  EXPECT_EQ(held.status, 0);
  EXPECT_EQ(delayed.status, 0);
}

}  // namespace
}  // namespace devserver_test
