/*
 * Tests background GETs from creation to their last notice. A logical task groups physical GET
 * tasks; starting it sends the requests from a worker, and completions are posted to the main
 * event loop, where the receiver hears them once the test pumps. RecordingReceiver copies what
 * each callback offers, so tests can check it later. Reference counts are checked as well, because
 * tasks hold their receivers until they are done. The last tests cover process exit and redirects
 * to another server.
 */
#include <gtest/gtest.h>

#include <LUMPublishCommon/platform/KORAsyncHttpArgs.h>
#include <LUMPublishCommon/platform/KORAsyncTaskCompletionCallBack.h>
#include <LUMPublishCommon/platform/KORAsyncTaskContext.h>
#include <LUMPublishCommon/platform/KORAsyncTasksFactory.h>
#include <LUMPublishCommon/platform/KORAsyncTasksServices.h>
#include <LUMPublishCommon/platform/KORHttpClient.h>
#include <LUMPublishCommon/platform/KORSysMultiBuffer.h>
#include <LUMPublishCommon/platform/KORSysTSUnicodeString.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>
#include <LUMPublishCommon/platform/KORUuid.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "host/system/KOREventLoop.h"
#include "host/web/KORAsyncTasksControls.h"
#include "tests/support/EventLoopPump.h"
#include "tests/support/TestServers.h"
#include "tests/web/WebTestFixture.h"

namespace {

// What one callback told. The initial status and answer are values the tests do not expect, so a
// field left unfilled shows up.
struct Notice {
  KORUuid id;
  unsigned char flag = 0;
  int status = -2;
  HRESULT answer = E_UNEXPECTED;
  std::string statusLine, headers;
  bool hasBody = false;
  std::string body;
  std::thread::id thread;
};

class RecordingReceiver : public KORAsyncTaskCompletionCallBack {
 public:
  HRESULT OnTaskCompleted(KORAsyncTaskContext& context) override {
    Notice n;
    n.id = context._TaskId;
    n.flag = context._Flag;
    n.status = context._Status;
    // Kept to prove that callbacks run on the pumping thread, not on the worker.
    n.thread = std::this_thread::get_id();
    KORSysTSUnicodeString headers, statusLine;
    KORSysMultiBuffer* body = nullptr;
    n.answer = context.GetHTTPFullAnswer(headers, statusLine, body);
    n.headers = headers.ConvertToChar();
    n.statusLine = statusLine.ConvertToChar();
    // The body stays null when there is none, as after a transport failure. Otherwise the buffer
    // is the receiver's to delete once it is copied.
    if (body) {
      n.hasBody = true;
      n.body.resize(body->GetTotalSize());
      body->CopyTo(0, n.body.data(), n.body.size());
      delete body;
    }
    notices.push_back(std::move(n));
    return S_OK;
  }
  // References held by others than the test.
  unsigned long OtherReferences() {
    // Release() returns the count that remains, and one of those is the test's own. With two tasks
    // holding the receiver, AddRef makes 4, Release returns 3 and the answer is 2.
    AddRef();
    return Release() - 1;
  }
  std::vector<Notice> notices;
};

// Owns the test's one reference and gives it back at scope end, also when an ASSERT leaves the
// test early.
struct ReceiverRef {
  RecordingReceiver* r = new RecordingReceiver;
  ~ReceiverRef() { r->Release(); }
};

class AsyncTasksTest : public WebTest {
 protected:
  void SetUp() override {
    WebTest::SetUp();
    auto& s = server.server();
    // Signals that the request has arrived, then blocks until the test lets it answer. probe is
    // written before set_value, so the test may read it after waiting on arrived. The promise can
    // be set once, so a test may ask for this route only once.
    s.Get("/held", [this](const httplib::Request& q, httplib::Response& r) {
      probe = q.get_header_value("X-Probe");
      arrived.set_value();
      released.wait();
      r.set_header("X-Answer", "yes");
      r.set_content("{\"result\":{}}", "application/json");
    });
    s.Get("/broken", [](const httplib::Request&, httplib::Response& r) {
      r.status = 500;
      r.set_content("oops", "text/plain");
    });
    s.Get("/set", [](const httplib::Request&, httplib::Response& r) {
      r.set_header("Set-Cookie", "S=shared; Path=/");
      r.set_content("set", "text/plain");
    });
    // Sends the received Cookie header back as the body, which shows the test what the client
    // sent.
    s.Get("/echo", [](const httplib::Request& q, httplib::Response& r) {
      r.set_content(q.get_header_value("Cookie"), "text/plain");
    });
    server.Start();
  }
  void TearDown() override {
    // Frees a handler still waiting in "/held", which would otherwise keep the server from
    // stopping. A promise accepts one value, so a test that has used releaser must put a new one
    // in its place.
    releaser.set_value();
    WebTest::TearDown();
  }

  // Creates a logical task holding one GET; both notices go to `receiver`.
  void CreateGet(RecordingReceiver& receiver, const std::string& address, KORUuid& logical, KORUuid& get,
                 const char* headerLine = nullptr) {
    // These assertions leave only this helper, so a caller goes on with null identifiers if
    // creation fails.
    ASSERT_EQ(KORAsyncTasksFactory::CreateAsyncParallelLogicalTask(logical, receiver, KORUnicodeString("Qolo_Publish")), S_OK);
    KORAsyncHttpArgs args;
    args.SetURL(KORSysTSUnicodeString(address.c_str()));
    KOROmxBaseArray lines;
    if (headerLine) lines.Append(KORUnicodeString(headerLine));
    args.SetRequestHeaders(lines);
    ASSERT_EQ(KORAsyncTasksFactory::CreateAsyncHttpGetPhysicalTask(get, args, receiver, logical), S_OK);
    EXPECT_FALSE(logical.IsNull());
    EXPECT_FALSE(get.IsNull());
    EXPECT_NE(logical, get);
  }

  LoopbackHttpServer server;
  std::string probe;
  std::promise<void> arrived;
  std::promise<void> releaser;
  // Initialized from releaser, so it must be declared after it. It stays tied to that first
  // promise even when a test replaces releaser.
  std::shared_future<void> released = releaser.get_future().share();
};

TEST_F(AsyncTasksTest, NoticesArriveThroughTheLoopOnThePumpingThreadInOrder) {
  ReceiverRef receiver;
  KORUuid logical, get;
  CreateGet(*receiver.r, server.Url("/held"), logical, get, "X-Probe: 42\r\n");
  // One reference for the logical task and one for its GET.
  EXPECT_EQ(receiver.r->OtherReferences(), 2u);

  // The server holds the answer until the test lets it go: the start must not wait for it.
  ASSERT_EQ(KORAsyncTasksServices::StartAsyncTask(logical), S_OK);
  ASSERT_EQ(arrived.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
  // The request is at the server but unanswered, so pumping now must deliver nothing.
  PumpEventLoopOnce();
  EXPECT_TRUE(receiver.r->notices.empty());
  releaser.set_value();
  // TearDown sets releaser again, and a second set_value on the same promise would throw.
  releaser = std::promise<void>();

  // Everything is posted (journal entry and two notices) but nothing is delivered unpumped.
  for (int i = 0; i < 2000 && KOREventLoop::Main().PendingCount() < 3; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(KOREventLoop::Main().PendingCount(), 3u);
  EXPECT_TRUE(receiver.r->notices.empty());

  ASSERT_TRUE(PumpEventLoopUntil([&] { return receiver.r->notices.size() == 2; }));
  const auto& n = receiver.r->notices;
  // The GET is told before the logical task that contains it.
  EXPECT_EQ(n[0].id, get);
  EXPECT_EQ(n[0].flag, 1);
  EXPECT_EQ(n[0].status, 0);
  EXPECT_EQ(n[0].answer, S_OK);
  EXPECT_EQ(n[0].statusLine, "HTTP/1.1 200 OK");
  EXPECT_NE(n[0].headers.find("X-Answer: yes\r\n"), std::string::npos);
  EXPECT_TRUE(n[0].hasBody);
  EXPECT_EQ(n[0].body, "{\"result\":{}}");
  EXPECT_EQ(n[1].id, logical);
  EXPECT_EQ(n[1].flag, 1);
  for (const auto& notice : n) EXPECT_EQ(notice.thread, std::this_thread::get_id());
  // The header line was given with its CRLF, and the server sees the bare value.
  EXPECT_EQ(probe, "42");
  // Both tasks have let go of the receiver once their notices are delivered.
  EXPECT_EQ(receiver.r->OtherReferences(), 0u);
}

TEST_F(AsyncTasksTest, TransportFailureAndHttpErrorAreTold) {
  ReceiverRef failed, answered;
  KORUuid l1, g1, l2, g2;
  // Nothing listens on this port, so the GET fails before there is any HTTP answer.
  CreateGet(*failed.r, "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/x", l1, g1);
  CreateGet(*answered.r, server.Url("/broken"), l2, g2);
  ASSERT_EQ(KORAsyncTasksServices::StartAsyncTask(l1), S_OK);
  ASSERT_EQ(KORAsyncTasksServices::StartAsyncTask(l2), S_OK);
  // Two notices each: the logical task completes even when its GET failed.
  ASSERT_TRUE(PumpEventLoopUntil([&] { return failed.r->notices.size() == 2 && answered.r->notices.size() == 2; }));

  const Notice& f = failed.r->notices[0];
  EXPECT_EQ(f.id, g1);
  // A transport failure shows as a non-zero status and a negative answer, without a body.
  EXPECT_NE(f.status, 0);
  EXPECT_LT(f.answer, 0);
  EXPECT_FALSE(f.hasBody);
  EXPECT_EQ(failed.r->notices[1].id, l1);

  const Notice& a = answered.r->notices[0];
  // Status tells about the transport alone: a 500 that arrived whole is still 0, and the error is
  // read from the status line.
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(a.statusLine, "HTTP/1.1 500 Internal Server Error");
  EXPECT_EQ(a.body, "oops");
  EXPECT_EQ(failed.r->OtherReferences(), 0u);
  EXPECT_EQ(answered.r->OtherReferences(), 0u);
}

TEST_F(AsyncTasksTest, TheWorkerUsesTheSharedCookieStore) {
  KORHttpClient client(nullptr, 1, 1);
  char* body = nullptr;
  int length = 0;
  // A client separate from the task receives the cookie first, so "/echo" can return it only if
  // both use one store.
  ASSERT_EQ(client.Get(server.Url("/set").c_str(), 1, &body, &length, nullptr), 0);
  ::operator delete(body);
  ReceiverRef receiver;
  KORUuid logical, get;
  CreateGet(*receiver.r, server.Url("/echo"), logical, get);
  ASSERT_EQ(KORAsyncTasksServices::StartAsyncTask(logical), S_OK);
  ASSERT_TRUE(PumpEventLoopUntil([&] { return receiver.r->notices.size() == 2; }));
  EXPECT_EQ(receiver.r->notices[0].body, "S=shared");
}

TEST_F(AsyncTasksTest, UnknownOrStartedTasksFail) {
  ReceiverRef receiver;
  // A null identifier and one that was never registered fail alike.
  EXPECT_EQ(KORAsyncTasksServices::StartAsyncTask(KORUuid()), E_FAIL);
  EXPECT_EQ(KORAsyncTasksServices::StartAsyncTask(KORUuid::Generate()), E_FAIL);

  KORAsyncHttpArgs args;
  args.SetURL(KORSysTSUnicodeString(server.Url("/broken").c_str()));
  KORUuid get;
  EXPECT_EQ(KORAsyncTasksFactory::CreateAsyncHttpGetPhysicalTask(get, args, *receiver.r, KORUuid::Generate()), E_FAIL);
  // The failed creation leaves the identifier null and, as checked next, takes no reference to the
  // receiver.
  EXPECT_TRUE(get.IsNull());
  EXPECT_EQ(receiver.r->OtherReferences(), 0u);

  // A logical task without GETs completes alone; once started it cannot be started or fed again.
  KORUuid logical;
  ASSERT_EQ(KORAsyncTasksFactory::CreateAsyncParallelLogicalTask(logical, *receiver.r, KORUnicodeString("empty")), S_OK);
  ASSERT_EQ(KORAsyncTasksServices::StartAsyncTask(logical), S_OK);
  // Nothing has been pumped since the start, so the task is refused for having been started, not
  // for having been delivered.
  EXPECT_EQ(KORAsyncTasksServices::StartAsyncTask(logical), E_FAIL);
  EXPECT_EQ(KORAsyncTasksFactory::CreateAsyncHttpGetPhysicalTask(get, args, *receiver.r, logical), E_FAIL);
  // Neither creation succeeded, so get names no task that could start.
  EXPECT_EQ(KORAsyncTasksServices::StartAsyncTask(get), E_FAIL);
  // A single notice, the logical task's own, since it held no GET.
  ASSERT_TRUE(PumpEventLoopUntil([&] { return receiver.r->notices.size() == 1; }));
  EXPECT_EQ(receiver.r->notices[0].id, logical);
  EXPECT_EQ(receiver.r->notices[0].flag, 1);
  EXPECT_EQ(receiver.r->OtherReferences(), 0u);
}

TEST_F(AsyncTasksTest, AStartThatFailsGivesItsReferencesBackWithoutANotice) {
  // As when no worker thread can be started: the references the tasks took must not stay behind.
  ReceiverRef receiver;
  KORUuid logical, get;
  CreateGet(*receiver.r, server.Url("/broken"), logical, get);
  EXPECT_EQ(receiver.r->OtherReferences(), 2u);
  // Forces the next start to fail; it is switched off again right after so that later tests can
  // start tasks.
  KORAsyncTasksFailStart();
  EXPECT_EQ(KORAsyncTasksServices::StartAsyncTask(logical), E_FAIL);
  KORAsyncTasksFailStart(false);
  // Pumps while waiting, so references that are given back through posted work are seen as well.
  EXPECT_TRUE(PumpEventLoopUntil([&] { return receiver.r->OtherReferences() == 0; }));
  EXPECT_TRUE(receiver.r->notices.empty());
}

// Starts a GET to the address and ends the process while it is under way.
[[noreturn]] void StartGetAndExit(const std::string& address) {
  KORHttpSettingsValues v = KORHttpSettings::Current();
  // With an hour for both limits, no timeout can end the GET during the test; if the exit waited
  // for it, the test would hang.
  v.connectTimeout = std::chrono::hours(1);
  v.lowSpeedTime = std::chrono::hours(1);
  KORHttpSettings::Set(v);
  auto* receiver = new RecordingReceiver;
  KORUuid logical, get;
  KORAsyncTasksFactory::CreateAsyncParallelLogicalTask(logical, *receiver, KORUnicodeString("exit"));
  KORAsyncHttpArgs args;
  args.SetURL(KORSysTSUnicodeString(address.c_str()));
  KORAsyncTasksFactory::CreateAsyncHttpGetPhysicalTask(get, args, *receiver, logical);
  // From here the tasks alone keep the receiver alive.
  receiver->Release();
  // A code other than 7 makes a failed start distinct from the expected exit.
  if (KORAsyncTasksServices::StartAsyncTask(logical) != S_OK) std::exit(3);
  // Gives the worker time to get the request under way, so the exit meets a GET in flight.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // std::exit, not _exit: static destructors run, and that is where a wait for the worker would
  // hold the process.
  std::exit(7);
}

// A GET still waiting for a silent server when the process ends must not hold the exit, even
// with timeouts far longer than the test may take.
TEST(AsyncTasksExit, AGetInFlightDoesNotHoldTheExit) {
  // This style runs the test binary anew for the child instead of only forking, so the child does
  // not inherit a copy of a threaded process. It repeats the test up to EXPECT_EXIT and so has a
  // silent server of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  SilentServer silent;
  EXPECT_EXIT(StartGetAndExit(silent.Url("/never")), testing::ExitedWithCode(7), "");
}

}  // namespace

namespace {

TEST_F(AsyncTasksTest, ABackgroundGetTakesNoTokenToAnotherServerAndItsAnswerDoesNotCount) {
  // Atomic because the handler counts on a server thread while the test reads.
  std::atomic<int> otherHits{0};
  // A different loopback address makes this another host to the client, beyond a different port.
  LoopbackHttpServer other("127.0.0.2");
  other.server().Get(".*", [&](const httplib::Request&, httplib::Response& r) {
    ++otherHits;
    r.set_content("{\"result\":{\"stolen\":1}}", "application/json");
  });
  other.Start();
  LoopbackHttpServer asked;
  // Redirects to the other server, whose wildcard route would answer any path with a plausible
  // result.
  asked.server().Get("/r", [&](const httplib::Request&, httplib::Response& r) { r.set_redirect(other.Url("/x"), 302); });
  asked.Start();
  // The order matters because otherHits is not reset: the token round must leave it at 0, and the
  // bare round then brings it to 1.
  for (const char* line : {"X_QOLO: secret-token\r\n", static_cast<const char*>(nullptr)}) {
    ReceiverRef receiver;
    KORUuid logical, get;
    CreateGet(*receiver.r, asked.Url("/r"), logical, get, line);
    ASSERT_EQ(KORAsyncTasksServices::StartAsyncTask(logical), S_OK);
    ASSERT_TRUE(PumpEventLoopUntil([&] { return receiver.r->notices.size() == 2; }));
    // Non-zero in both rounds: even when the other server did answer, the GET counts as failed and
    // its body is withheld.
    EXPECT_NE(receiver.r->notices[0].status, 0) << (line ? line : "bare GET");
    EXPECT_FALSE(receiver.r->notices[0].hasBody);
    // With the token nothing reaches the other server; a bare GET may go, its answer still fails.
    EXPECT_EQ(otherHits.load(), line ? 0 : 1);
  }
}

}  // namespace
