// The client object: address normalisation, the empty address, the callback reference.
#include <gtest/gtest.h>

#include "LUMPublishCommon/webclient/KORLUMQoLoServices.h"
#include "LUMPublishCommon/webclient/KORLUMQoLoServicesCBAdaptor.h"
#include "tests/support/TempDir.h"
#include "tests/webclient/WebClientFixture.h"

namespace {

// Checks how the client object treats its base address and its callback. References adds and drops
// one reference and returns what Release reports, which is the count held by others at that
// moment. The address tests read the server's recording, so requests from the logon are cleared
// before exact counts are taken.
class CountingReceiver : public KORLUMQoLoServicesCBAdaptor {
 public:
  unsigned long References() {
    AddRef();
    return Release();
  }
};

}  // namespace

TEST_F(WebClientTest, AddressGainsOneSlashAndRequestsAppendTheirPathToIt) {
  LogOnThroughPanel();
  std::string withoutSlash = community();
  withoutSlash.pop_back();
  for (const std::string& address : {withoutSlash, community()}) {
    SCOPED_TRACE(address);
    server().clearRequests();
    KORLUMQoLoServices client(KORUnicodeString(address.c_str()), nullptr);
    ASSERT_EQ(client.Login(0), S_OK) << Trace();
    const auto requests = server().requests();
    // A silent login with a live session is two requests; the targets below would show a doubled
    // or lost slash.
    ASSERT_EQ(requests.size(), 2u) << Trace();
    EXPECT_EQ(requests[0].target, "/api/passport/login");
    EXPECT_EQ(requests[1].target, "/api/index/tk");
  }
}

TEST_F(WebClientTest, EmptyAddressTakesTheEnvironmentOrAnswersInvalidArgumentEverywhere) {
  LogOnThroughPanel();
  {
    // An empty address falls back to TQOLOER_URL, which still names the test server here.
    KORLUMQoLoServices fromEnvironment(KORUnicodeString(""), nullptr);
    EXPECT_EQ(fromEnvironment.Login(0), S_OK);
    EXPECT_EQ(Count("/api/index/tk"), 1u);
  }
  server().clearRequests();
  // Must come before the next client is built, as it leaves no source for an address at all.
  UnsetEnv("TQOLOER_URL");
  TempDir dir;
  const KORUnicodeString file(dir.write("a.kvmd", "x").c_str());
  KORLUMQoLoServices client(KORUnicodeString(""), nullptr);
  // Known values, so that any write to an output by a refused call shows.
  KORUnicodeString id("keep"), type("keep"), message("keep");
  int limit = 7;
  // Even the interactive login is refused before a panel could open: no request reaches the
  // server.
  EXPECT_EQ(client.Login(1), E_INVALIDARG);
  EXPECT_EQ(client.AddMediaSync("1", file, "", "", "", id, type, message), E_INVALIDARG);
  EXPECT_EQ(client.EditMediaSync("1", "2", "", "", "", 0, 0), E_INVALIDARG);
  EXPECT_EQ(client.GetInfoFromExtension("kvmd", type, limit), E_INVALIDARG);
  EXPECT_EQ(server().requests().size(), 0u) << Trace();
  EXPECT_EQ(id, KORUnicodeString("keep"));
  EXPECT_EQ(limit, 7);
}

TEST_F(WebClientTest, ClientHoldsOneReferenceOnItsCallbackAndReleasesItOnce) {
  auto* receiver = new CountingReceiver;
  ASSERT_EQ(receiver->References(), 1u);
  {
    // One reference for the creator and one for the client; leaving the scope must give back just
    // the client's.
    KORLUMQoLoServices client(KORUnicodeString(community().c_str()), receiver);
    EXPECT_EQ(receiver->References(), 2u);
  }
  EXPECT_EQ(receiver->References(), 1u);
  EXPECT_EQ(receiver->Release(), 0u);
}
