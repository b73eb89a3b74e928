// The shared instance is process-wide, so each of its tests runs in a fresh child process:
// SharedInstance.X runs SharedInstanceChild.X there and passes when it passed.
#include <chrono>
#include <memory>

#include <LUMPublishCommon/platform/KORAsyncTaskContext.h>

#include <gtest/gtest.h>

#include "LUMPublishCommon/webclient/KORLUMQoLoServices.h"
#include "host/objectmodel/KORLiveObjects.h"
#include "host/system/KOREventLoop.h"
#include "host/web/KORAsyncTasksControls.h"
#include "tests/support/ChildTestRun.h"
#include "tests/webclient/WebClientFixture.h"

namespace {

// Checks the process-wide client returned by KORLUMQoLoServices::Get: its silent login, its
// background fetch of the extension list, and what a client for the same address copies from it.
// SharedInstanceChild holds the real tests and skips them outside a child process; the plain
// SharedInstance tests at the end start one child each through ExpectChildPasses. Background
// answers arrive through the main event loop, so a test sees the cache fill only after pumping
// that loop. Request counts on the server then tell a cached answer from a background or
// synchronous fetch.
constexpr const char* kExtensions = "/api/media/getsupportedfileextensionspertype";

class SharedInstanceChild : public WebClientTest {
 protected:
  void SetUp() override {
    // The skip returns from SetUp, so the parent process never starts the web fixture for these
    // tests.
    if (!InTestChild()) GTEST_SKIP() << "runs in a child process of SharedInstance." << CurrentName();
    WebClientTest::SetUp();
  }
  void TearDown() override {
    // The test framework calls TearDown after a skip as well, and there is nothing to take down in
    // the parent.
    if (InTestChild()) WebClientTest::TearDown();
  }
  static std::string CurrentName() { return testing::UnitTest::GetInstance()->current_test_info()->name(); }

  // Pumps the interactive thread's event loop until the shared instance answers from its cache.
  static bool PumpUntilCached(KORLUMQoLoServices& shared) {
    // Asking is free of requests while the fetch is pending, as the call then fails at once. Once
    // no fetch is pending and the cache is empty, the same call fetches for itself, so tests that
    // count requests must mind when they call this.
    return KOREventLoop::Main().RunUntil(
        [&] {
          KORUnicodeString type;
          int limit = 0;
          return shared.GetInfoFromExtension("kvmd", type, limit) == S_OK;
        },
        std::chrono::seconds(20));
  }
};

void ExpectChildPasses(const char* name) {
  // Child tests are found by name: the two tests of a pair must be spelled alike.
  const ChildResult child = RunTestInChild(std::string("SharedInstanceChild.") + name);
  EXPECT_EQ(child.exitStatus, 0) << child.output;
  // Guards against a child that ran nothing: a skipped or unmatched test exits with 0 as well.
  EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
}

}  // namespace

TEST_F(SharedInstanceChild, AnswersAtOnceWhileTheServerHoldsTheExtensionsBack) {
  LogOnThroughPanel();
  devserver::Fault slow;
  // Long enough for the checks below to run while the answer is still held back.
  slow.delayMs = 2000;
  server().setFault(kExtensions, slow);

  KORLUMQoLoServices* shared = KORLUMQoLoServices::Get();
  ASSERT_NE(shared, nullptr);
  // Taken as a baseline after Get, so that only logins made from here on would show as a
  // difference.
  const std::size_t logins = Count("/api/passport/login");
  EXPECT_EQ(Count("/api/index/tk"), 1u) << Trace();

  // The fetch is in flight: no answer yet, no second login or fetch, no request of its own.
  KORUnicodeString type("keep");
  int limit = 7;
  // Fails at once instead of waiting for the pending fetch, and leaves the output as it was.
  EXPECT_EQ(shared->GetInfoFromExtension("kvmd", type, limit), E_FAIL);
  EXPECT_EQ(type, KORUnicodeString("keep"));
  EXPECT_EQ(KORLUMQoLoServices::Get(), shared);
  EXPECT_EQ(Count("/api/passport/login"), logins);
  EXPECT_EQ(Count("/api/index/tk"), 1u);

  // The answer is taken in only while the loop runs; merely waiting would not fill the cache.
  ASSERT_TRUE(PumpUntilCached(*shared)) << Trace();
  EXPECT_EQ(Count(kExtensions), 1u) << "only the background fetch went out\n" << Trace();

  // A client for the same server starts with the cache and the token: no request at all.
  server().clearRequests();
  {
    // The empty address resolves through the environment to the server of the shared instance,
    // which is the condition for copying its cache and token.
    KORLUMQoLoServices local(KORUnicodeString(""), nullptr);
    EXPECT_EQ(local.GetInfoFromExtension("kvmd", type, limit), S_OK);
    EXPECT_EQ(type, KORUnicodeString("3d_model"));
    EXPECT_EQ(KORLUMQoLoServices::Get(), shared);
  }
  EXPECT_EQ(server().requests().size(), 0u) << Trace();
}

TEST_F(SharedInstanceChild, RetriesTheSilentLoginUntilASessionExists) {
  KORLUMQoLoServices* shared = KORLUMQoLoServices::Get();
  // The instance is handed out even though its login failed; a later Get tries the login again.
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(server().requests().size(), 0u) << "no CAS session: no request, no panel\n" << Trace();
  {
    // Only the token is copied while the shared cache is empty: this client fetches for itself.
    KORLUMQoLoServices local(KORUnicodeString(""), nullptr);
    KORUnicodeString type;
    int limit = 0;
    // With no token to copy and no CAS session, its own silent login cannot succeed either.
    EXPECT_EQ(local.GetInfoFromExtension("kvmd", type, limit), E_FAIL);
  }
  LogOnThroughPanel();
  // The same object as before, now logged in: this call made the one token fetch counted next.
  EXPECT_EQ(KORLUMQoLoServices::Get(), shared);
  EXPECT_EQ(Count("/api/index/tk"), 1u) << Trace();
  ASSERT_TRUE(PumpUntilCached(*shared)) << Trace();
  EXPECT_EQ(Count(kExtensions), 1u) << Trace();
}

TEST_F(SharedInstanceChild, AnUnusableBackgroundAnswerLetsTheNextGetFetchAgain) {
  LogOnThroughPanel();
  devserver::Fault garbage;
  garbage.garbageBody = true;
  // Only the first answer is garbage, so the second fetch brings a usable list.
  garbage.remaining = 1;
  server().setFault(kExtensions, garbage);
  KORLUMQoLoServices* shared = KORLUMQoLoServices::Get();
  ASSERT_NE(shared, nullptr);
  // Only Get is asked: once the garbage has arrived, the next Get starts a second fetch.
  ASSERT_TRUE(KOREventLoop::Main().RunUntil(
      [&] {
        // Called on each poll. While a fetch is pending it starts nothing, so the count stays at 1
        // until the garbage has been handled and then rises to 2. Asking for an extension here
        // instead could send a synchronous fetch and spoil the count.
        KORLUMQoLoServices::Get();
        return Count(kExtensions) == 2;
      },
      std::chrono::seconds(10)))
      << Trace();
  ASSERT_TRUE(PumpUntilCached(*shared)) << Trace();
  EXPECT_EQ(Count(kExtensions), 2u) << "no synchronous fetch\n" << Trace();
}

TEST_F(SharedInstanceChild, OnlyTheNoticeOfItsOwnFetchFillsTheCache) {
  LogOnThroughPanel();
  devserver::Fault slow;
  // Keeps the real answer away while the foreign notices are delivered.
  slow.delayMs = 1000;
  slow.remaining = 1;
  server().setFault(kExtensions, slow);
  KORLUMQoLoServices* shared = KORLUMQoLoServices::Get();
  ASSERT_NE(shared, nullptr);
  // While its fetch is in flight, notices of other tasks (and of none) carry a full answer.
  const char* answer = R"({"result":{"picture":["png"],"video":[],"sound":[],"3d_model":["kvmd"],"document":[],"drawing":[]}})";
  // The default id stands for no task, the generated one for somebody else's.
  for (const KORUuid& task : {KORUuid(), KORUuid::Generate()}) {
    KORAsyncTaskContext notice;
    // Flag, status, status line and body are filled as for a good answer, so the task id is the
    // only ground for turning the notice down.
    notice._Flag = 1;
    notice._TaskId = task;
    notice._Status = 0;
    notice._StatusLine = std::make_shared<const std::string>("HTTP/1.1 200 OK");
    notice._Body = std::make_shared<const std::string>(answer);
    // A foreign notice is still acknowledged with S_OK; only the cache shows that it was ignored.
    EXPECT_EQ(shared->OnTaskCompleted(notice), S_OK);
  }
  KORUnicodeString type("keep");
  int limit = 7;
  EXPECT_EQ(shared->GetInfoFromExtension("kvmd", type, limit), E_FAIL) << "a foreign notice filled the cache";
  // The real notice must still be accepted after the foreign ones, without a second fetch.
  ASSERT_TRUE(PumpUntilCached(*shared)) << Trace();
  EXPECT_EQ(Count(kExtensions), 1u) << Trace();
}

TEST_F(SharedInstanceChild, AFetchThatCouldNotStartStaysPendingForGood) {
  LogOnThroughPanel();
  // The switch covers just the first Get. It is off again for the later calls, so the absence of a
  // fetch afterwards comes from the pending mark and not from the switch.
  KORAsyncTasksFailStart();
  KORLUMQoLoServices* shared = KORLUMQoLoServices::Get();
  KORAsyncTasksFailStart(false);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(KORLUMQoLoServices::Get(), shared);
  KORUnicodeString type("keep");
  int limit = 7;
  // The pending mark also holds back the synchronous fetch, so the call fails without a request.
  EXPECT_EQ(shared->GetInfoFromExtension("kvmd", type, limit), E_FAIL);
  EXPECT_EQ(type, KORUnicodeString("keep"));
  // The condition is never true, so the loop runs for the full 200 ms and any fetch that was
  // started late would be seen.
  KOREventLoop::Main().RunUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(Count(kExtensions), 0u) << "neither Get nor the synchronous fetch tried again\n" << Trace();
}

TEST_F(SharedInstanceChild, AClientForAnotherAddressStartsWithoutTheSharedSession) {
  LogOnThroughPanel();
  KORLUMQoLoServices* shared = KORLUMQoLoServices::Get();
  ASSERT_NE(shared, nullptr);
  // Both cache and token are filled by now, so there is something that could wrongly be copied.
  ASSERT_TRUE(PumpUntilCached(*shared)) << Trace();
  server().clearRequests();
  // The same server under another base address: requests arrive, but it is not the shared one.
  KORLUMQoLoServices other(KORUnicodeString((community() + "other/").c_str()), nullptr);
  KORUnicodeString type("keep");
  int limit = 7;
  EXPECT_NE(other.GetInfoFromExtension("kvmd", type, limit), S_OK) << "answered from a copied cache";
  EXPECT_EQ(type, KORUnicodeString("keep"));
  const auto requests = server().requests();
  // Needed for the loop below, which would pass without checking anything if no request had come.
  EXPECT_FALSE(requests.empty()) << "it must log in for itself";
  for (const auto& request : requests)
    EXPECT_EQ(HeaderValue(request, "X_QOLO"), "") << "the shared token went to " << request.target;
}

TEST_F(SharedInstanceChild, AClientForTheSharedAddressTakesTheTokenWhileTheCacheIsEmpty) {
  LogOnThroughPanel();
  devserver::Fault slow;  // holds the background fetch back, not the client's own
  slow.delayMs = 3000;
  // One use only: the background request takes the delay and the client's own fetch is answered at
  // once.
  slow.remaining = 1;
  server().setFault(kExtensions, slow);
  KORLUMQoLoServices* shared = KORLUMQoLoServices::Get();
  ASSERT_NE(shared, nullptr);
  // Waits until the background request has reached the server. Otherwise the client's fetch could
  // meet the delay in its place.
  ASSERT_TRUE(KOREventLoop::Main().RunUntil([&] { return Count(kExtensions) == 1; }, std::chrono::seconds(10)));
  // Baselines: the copied token must spare the new client both the service check and the token
  // fetch.
  const std::size_t logins = Count("/api/passport/login"), tokens = Count("/api/index/tk");

  KORLUMQoLoServices local(KORUnicodeString(""), nullptr);
  KORUnicodeString type;
  int limit = 0;
  // Its own synchronous fetch (the pending one is the shared instance's), with the copied token.
  EXPECT_EQ(local.GetInfoFromExtension("kvmd", type, limit), S_OK) << Trace();
  EXPECT_EQ(type, KORUnicodeString("3d_model"));
  EXPECT_EQ(Count("/api/passport/login"), logins) << Trace();
  EXPECT_EQ(Count("/api/index/tk"), tokens) << Trace();
  const auto requests = server().requests();
  ASSERT_EQ(Count(kExtensions), 2u) << Trace();
  // The last request is the client's own fetch, as the background one was recorded before it.
  EXPECT_EQ(HeaderValue(requests.back(), "X_QOLO"), server().tokenOfUser(kUser));
}

TEST_F(SharedInstanceChild, WorkPostedBeforeASynchronousFetchRunsAfterIt) {
  LogOnThroughPanel();
  devserver::Fault garbage;
  garbage.garbageBody = true;
  garbage.remaining = 1;
  server().setFault(kExtensions, garbage);
  KORLUMQoLoServices* shared = KORLUMQoLoServices::Get();
  ASSERT_NE(shared, nullptr);
  // Waits for the request only; the pump after it gives the garbage notice time to arrive and end
  // the pending state.
  ASSERT_TRUE(KOREventLoop::Main().RunUntil([&] { return Count(kExtensions) == 1u; }, std::chrono::seconds(20)));
  KOREventLoop::Main().RunUntil([] { return false; }, std::chrono::milliseconds(100));  // the garbage notice

  // The cache is empty, so this Get would start another background fetch. Posted before the
  // synchronous fetch below, it must wait until that fetch has returned and then find the cache full.
  bool ranInside = false;
  bool fetching = false;
  bool ran = false;
  KOREventLoop::Main().Post([&] {
    // Notes whether the work ran while the synchronous fetch was still waiting, which would mean
    // that the fetch pumps the event loop.
    ranInside = fetching;
    ran = true;
    KORLUMQoLoServices::Get();
  });
  KORUnicodeString type;
  int limit = 0;
  fetching = true;
  EXPECT_EQ(shared->GetInfoFromExtension("kvmd", type, limit), S_OK);
  fetching = false;
  // The fetch has returned and the posted work is still in the queue; only the pump below runs it.
  EXPECT_FALSE(ran);
  ASSERT_TRUE(KOREventLoop::Main().RunUntil([&] { return ran; }, std::chrono::seconds(5)));
  EXPECT_FALSE(ranInside);
  // Time for a background fetch to show up, should the posted Get have started one in spite of the
  // full cache.
  KOREventLoop::Main().RunUntil([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(Count(kExtensions), 2u) << "the garbage answer and the synchronous fetch only\n" << Trace();
}

TEST_F(SharedInstanceChild, NoMemoryAnswersNullAndTheNextCallTriesAgain) {
  // Fails a single allocation, so the second Get finds memory again. The failed attempt must not
  // be remembered as the shared instance.
  KORLiveObjects::FailNextAllocations(1);
  EXPECT_EQ(KORLUMQoLoServices::Get(), nullptr);
  KORLUMQoLoServices* shared = KORLUMQoLoServices::Get();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(KORLUMQoLoServices::Get(), shared);
}

// From here on each test only starts its child. The string must repeat the name of the child test,
// or the child matches no test and this one fails.
TEST(SharedInstance, AnswersAtOnceWhileTheServerHoldsTheExtensionsBack) {
  ExpectChildPasses("AnswersAtOnceWhileTheServerHoldsTheExtensionsBack");
}
TEST(SharedInstance, RetriesTheSilentLoginUntilASessionExists) {
  ExpectChildPasses("RetriesTheSilentLoginUntilASessionExists");
}
TEST(SharedInstance, AnUnusableBackgroundAnswerLetsTheNextGetFetchAgain) {
  ExpectChildPasses("AnUnusableBackgroundAnswerLetsTheNextGetFetchAgain");
}
TEST(SharedInstance, OnlyTheNoticeOfItsOwnFetchFillsTheCache) {
  ExpectChildPasses("OnlyTheNoticeOfItsOwnFetchFillsTheCache");
}
// The fetch that stays pending ends with its child process and cannot reach another test.
TEST(SharedInstance, AFetchThatCouldNotStartStaysPendingForGood) {
  ExpectChildPasses("AFetchThatCouldNotStartStaysPendingForGood");
}
TEST(SharedInstance, AClientForAnotherAddressStartsWithoutTheSharedSession) {
  ExpectChildPasses("AClientForAnotherAddressStartsWithoutTheSharedSession");
}
TEST(SharedInstance, AClientForTheSharedAddressTakesTheTokenWhileTheCacheIsEmpty) {
  ExpectChildPasses("AClientForTheSharedAddressTakesTheTokenWhileTheCacheIsEmpty");
}
TEST(SharedInstance, WorkPostedBeforeASynchronousFetchRunsAfterIt) {
  ExpectChildPasses("WorkPostedBeforeASynchronousFetchRunsAfterIt");
}
// Needs a process in which Get has not been called before: an existing instance would be returned
// and the failing allocation never met.
TEST(SharedInstance, NoMemoryAnswersNullAndTheNextCallTriesAgain) {
  ExpectChildPasses("NoMemoryAnswersNullAndTheNextCallTriesAgain");
}
