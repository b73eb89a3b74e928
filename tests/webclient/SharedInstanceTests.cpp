// The shared instance is process-wide, so each of its tests runs in a fresh child process:
// SharedInstance.X runs SharedInstanceChild.X there and passes when it passed.
#include <chrono>

#include <gtest/gtest.h>

#include "LUMPublishCommon/webclient/KORLUMQoLoServices.h"
#include "host/objectmodel/KORLiveObjects.h"
#include "host/system/KOREventLoop.h"
#include "tests/webclient/ChildProcess.h"
#include "tests/webclient/WebClientFixture.h"

namespace {

constexpr const char* kExtensions = "/api/media/getsupportedfileextensionspertype";

class SharedInstanceChild : public WebClientTest {
 protected:
  void SetUp() override {
    if (!InTestChild()) GTEST_SKIP() << "runs in a child process of SharedInstance." << CurrentName();
    WebClientTest::SetUp();
  }
  void TearDown() override {
    if (InTestChild()) WebClientTest::TearDown();
  }
  static std::string CurrentName() { return testing::UnitTest::GetInstance()->current_test_info()->name(); }

  // Pumps the interactive thread's event loop until the shared instance answers from its cache.
  static bool PumpUntilCached(KORLUMQoLoServices& shared) {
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
  const ChildResult child = RunTestInChild(std::string("SharedInstanceChild.") + name);
  EXPECT_EQ(child.exitStatus, 0) << child.output;
  EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
}

}  // namespace

TEST_F(SharedInstanceChild, AnswersAtOnceWhileTheServerHoldsTheExtensionsBack) {
  LogOnThroughPanel();
  devserver::Fault slow;
  slow.delayMs = 2000;
  server().setFault(kExtensions, slow);

  KORLUMQoLoServices* shared = KORLUMQoLoServices::Get();
  ASSERT_NE(shared, nullptr);
  const std::size_t logins = Count("/api/passport/login");
  EXPECT_EQ(Count("/api/index/tk"), 1u) << Trace();

  // The fetch is in flight: no answer yet, no second login or fetch, no request of its own.
  KORUnicodeString type("keep");
  int limit = 7;
  EXPECT_EQ(shared->GetInfoFromExtension("kvmd", type, limit), E_FAIL);
  EXPECT_EQ(type, KORUnicodeString("keep"));
  EXPECT_EQ(KORLUMQoLoServices::Get(), shared);
  EXPECT_EQ(Count("/api/passport/login"), logins);
  EXPECT_EQ(Count("/api/index/tk"), 1u);

  ASSERT_TRUE(PumpUntilCached(*shared)) << Trace();
  EXPECT_EQ(Count(kExtensions), 1u) << "only the background fetch went out\n" << Trace();

  // A client for the same server starts with the cache and the token: no request at all.
  server().clearRequests();
  {
    KORLUMQoLoServices local(KORUnicodeString(""), nullptr);
    EXPECT_EQ(local.GetInfoFromExtension("kvmd", type, limit), S_OK);
    EXPECT_EQ(type, KORUnicodeString("3d_model"));
    EXPECT_EQ(KORLUMQoLoServices::Get(), shared);
  }
  EXPECT_EQ(server().requests().size(), 0u) << Trace();
}

TEST_F(SharedInstanceChild, RetriesTheSilentLoginUntilASessionExists) {
  KORLUMQoLoServices* shared = KORLUMQoLoServices::Get();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(server().requests().size(), 0u) << "no CAS session: no request, no panel\n" << Trace();
  {
    // Only the token is copied while the shared cache is empty: this client fetches for itself.
    KORLUMQoLoServices local(KORUnicodeString(""), nullptr);
    KORUnicodeString type;
    int limit = 0;
    EXPECT_EQ(local.GetInfoFromExtension("kvmd", type, limit), E_FAIL);
  }
  LogOnThroughPanel();
  EXPECT_EQ(KORLUMQoLoServices::Get(), shared);
  EXPECT_EQ(Count("/api/index/tk"), 1u) << Trace();
  ASSERT_TRUE(PumpUntilCached(*shared)) << Trace();
  EXPECT_EQ(Count(kExtensions), 1u) << Trace();
}

TEST_F(SharedInstanceChild, AnUnusableBackgroundAnswerLeavesTheCacheEmpty) {
  LogOnThroughPanel();
  devserver::Fault garbage;
  garbage.garbageBody = true;
  garbage.remaining = 1;
  server().setFault(kExtensions, garbage);
  KORLUMQoLoServices* shared = KORLUMQoLoServices::Get();
  ASSERT_NE(shared, nullptr);
  // Once the garbage arrived, the empty cache makes the next question fetch again, synchronously.
  ASSERT_TRUE(PumpUntilCached(*shared)) << Trace();
  EXPECT_EQ(Count(kExtensions), 2u) << Trace();
}

TEST_F(SharedInstanceChild, WorkPostedBeforeASynchronousFetchRunsAfterIt) {
  LogOnThroughPanel();
  devserver::Fault garbage;
  garbage.garbageBody = true;
  garbage.remaining = 1;
  server().setFault(kExtensions, garbage);
  KORLUMQoLoServices* shared = KORLUMQoLoServices::Get();
  ASSERT_NE(shared, nullptr);
  ASSERT_TRUE(KOREventLoop::Main().RunUntil([&] { return Count(kExtensions) == 1u; }, std::chrono::seconds(20)));
  KOREventLoop::Main().RunUntil([] { return false; }, std::chrono::milliseconds(100));  // the garbage notice

  // The cache is empty, so this Get would start another background fetch. Posted before the
  // synchronous fetch below, it must wait until that fetch has returned and then find the cache full.
  bool ranInside = false;
  bool fetching = false;
  bool ran = false;
  KOREventLoop::Main().Post([&] {
    ranInside = fetching;
    ran = true;
    KORLUMQoLoServices::Get();
  });
  KORUnicodeString type;
  int limit = 0;
  fetching = true;
  EXPECT_EQ(shared->GetInfoFromExtension("kvmd", type, limit), S_OK);
  fetching = false;
  EXPECT_FALSE(ran);
  ASSERT_TRUE(KOREventLoop::Main().RunUntil([&] { return ran; }, std::chrono::seconds(5)));
  EXPECT_FALSE(ranInside);
  KOREventLoop::Main().RunUntil([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(Count(kExtensions), 2u) << "the garbage answer and the synchronous fetch only\n" << Trace();
}

TEST_F(SharedInstanceChild, NoMemoryAnswersNullAndTheNextCallTriesAgain) {
  KORLiveObjects::FailNextAllocations(1);
  EXPECT_EQ(KORLUMQoLoServices::Get(), nullptr);
  KORLUMQoLoServices* shared = KORLUMQoLoServices::Get();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(KORLUMQoLoServices::Get(), shared);
}

TEST(SharedInstance, AnswersAtOnceWhileTheServerHoldsTheExtensionsBack) {
  ExpectChildPasses("AnswersAtOnceWhileTheServerHoldsTheExtensionsBack");
}
TEST(SharedInstance, RetriesTheSilentLoginUntilASessionExists) {
  ExpectChildPasses("RetriesTheSilentLoginUntilASessionExists");
}
TEST(SharedInstance, AnUnusableBackgroundAnswerLeavesTheCacheEmpty) {
  ExpectChildPasses("AnUnusableBackgroundAnswerLeavesTheCacheEmpty");
}
TEST(SharedInstance, WorkPostedBeforeASynchronousFetchRunsAfterIt) {
  ExpectChildPasses("WorkPostedBeforeASynchronousFetchRunsAfterIt");
}
TEST(SharedInstance, NoMemoryAnswersNullAndTheNextCallTriesAgain) {
  ExpectChildPasses("NoMemoryAnswersNullAndTheNextCallTriesAgain");
}
