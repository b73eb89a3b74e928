// The share flow against a server that fails in each way the world fails: the page's
// StartUpload with the devserver's fault switches on. For each case, what the flow answers, the
// notice a person sees, how long the interactive thread was held, and that nothing is lost:
// the exported model stays for the next try, the document's copy goes, no counted object stays,
// and the next try, with the server well again, uploads.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <optional>

#include "host/frame/window/KORFrmJournal.h"
#include "host/frame/KORFrmTestControls.h"
#include "host/objectmodel/KORLiveObjects.h"
#include "host/plm/KORPLMTestControls.h"
#include "tests/reliability/FlowTable.h"
#include "tests/reliability/ProcessUsage.h"
#include "tests/reliability/ReliabilityFixture.h"
#include "tests/support/EventLoopPump.h"

namespace {

using Strings = std::vector<std::string>;

// A community address where nothing listens: a port bound and released again.
std::string RefusingAddress() {
  const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = inet_addr("127.0.0.2");
  ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(sock);
  return "http://127.0.0.2:" + std::to_string(ntohs(address.sin_port)) + "/";
}

devserver::Fault Make(void (*set)(devserver::Fault&)) {
  devserver::Fault fault;
  set(fault);
  return fault;
}

struct FaultCase {
  const char* name;
  const char* path;  // where the switch is on; null for the refused connection
  devserver::Fault fault;
  const char* titleKey;  // null: the flow succeeds despite the fault
  const char* messageKey;
};

devserver::Fault TenMegabyteAnswer() {
  devserver::Fault fault;
  fault.answerBody = R"({"result":{"padding":")" + std::string(10'000'000, 'x') + R"("}})";
  return fault;
}

const char* kLogin = "ErrorLoginTitle";
const char* kLoginMessage = "ErrorLoginMessage";
const char* kMedia = "ErrorMediaCreationTitle";
const char* kMediaMessage = "ErrorMediaCreationMessage";

std::vector<FaultCase> Cases() {
  const char* upload = ReliabilityTest::kUpload;
  return {
      {"connection refused", nullptr, {}, kLogin, kLoginMessage},
      {"accepts, never answers (upload)", upload, Make([](devserver::Fault& f) { f.neverAnswer = true; }), kMedia, kMediaMessage},
      {"head, then the body stalls (upload)", upload, Make([](devserver::Fault& f) { f.stallBody = true; }), kMedia, kMediaMessage},
      {"head, then the body stalls (token)", "/api/index/tk", Make([](devserver::Fault& f) { f.stallBody = true; }), kLogin,
       kLoginMessage},
      {"dropped mid-upload", upload, Make([](devserver::Fault& f) { f.dropMidBody = true; }), kMedia, kMediaMessage},
      {"500 (upload)", upload, Make([](devserver::Fault& f) { f.status = 500; }), kMedia, kMediaMessage},
      {"500 (login)", "/api/passport/login", Make([](devserver::Fault& f) { f.status = 500; }), kLogin, kLoginMessage},
      {"413 (upload)", upload, Make([](devserver::Fault& f) { f.status = 413; }), kMedia, kMediaMessage},
      {"302 to itself (upload)", upload, Make([](devserver::Fault& f) { f.redirectLoop = true; }), kMedia, kMediaMessage},
      {"302 to itself (login)", "/api/passport/login", Make([](devserver::Fault& f) { f.redirectLoop = true; }), kLogin,
       kLoginMessage},
      {"wrong X_QOLO token", "/api/index/tk",
       Make([](devserver::Fault& f) {
         f.headerName = "X-QOLO";
         f.headerValue = "0123456789abcdef0123456789abcdef";
       }),
       kMedia, kMediaMessage},
      {"expired service ticket", "/cas/login", Make([](devserver::Fault& f) { f.expiredTicket = true; }), kLogin, kLoginMessage},
      {"garbage answer (upload)", upload, Make([](devserver::Fault& f) { f.garbageBody = true; }), kMedia, kMediaMessage},
      // The token travels in a header; the body of that answer is never read.
      {"garbage answer (token)", "/api/index/tk", Make([](devserver::Fault& f) { f.garbageBody = true; }), nullptr,
       nullptr},
      {"10 MB JSON answer (upload)", upload, TenMegabyteAnswer(), kMedia, kMediaMessage},
  };
}

}  // namespace

class FaultMatrix : public ReliabilityTest {
 public:
  std::size_t Posts(const std::string& path) {
    std::size_t posts = 0;
    for (const auto& r : server().requests()) posts += r.method == "POST" && r.path == path;
    return posts;
  }
};

TEST_F(FaultMatrix, EveryFaultIsToldBoundedAndLosesNothing) {
  const std::string refusing = RefusingAddress();
  // A server the host is configured for, where nobody listens.
  SetEnv("TQOLOER_OTHER_URLS", refusing);
  std::vector<FlowRow> rows;
  for (const FaultCase& c : Cases()) {
    for (const bool document : {false, true}) {
      const std::string label = std::string(c.name) + (document ? ", document" : ", model");
      SCOPED_TRACE(label);
      FreshFlow();
      const std::size_t objects = KORLiveObjects::Count();
      const std::size_t before = server().media().size();
      Start(Strings{document ? kDocument : kModel});
      ASSERT_TRUE(CommandAlive()) << ShownNotice();
      if (c.path) server().setFault(c.path, c.fault);

      FlowRow row;
      row.name = label;
      row.blocked = TimedStartUpload(c.path ? community() : refusing, "1001", document ? "document" : "model");
      const std::size_t exports = KORPLMTestControls::Recorded().Generations.size();
      row.result = PageResult();
      row.notice = ShownNotice();
      const bool fails = c.titleKey != nullptr;
      EXPECT_EQ(Notices(), fails ? Strings{Notice(c.titleKey, c.messageKey)} : Strings{}) << Trace();
      // Success is told only for an item the server created (a faulty answer may come after
      // the server stored the file: the person is told it failed and shares again).
      if (!fails) {
        EXPECT_EQ(server().media().size(), before + 1);
      }
      EXPECT_EQ(row.result.find("uploadDone(\"\""), std::string::npos);
      EXPECT_EQ(row.result.find("uploadDone") != std::string::npos, !fails) << row.result;
      EXPECT_LE(Posts(kUpload), 1u) << "an upload is sent at most once";
      EXPECT_LE(row.blocked, BlockedBound());
      const Strings left = FilesUnder(Temp().path());
      EXPECT_EQ(left, document ? Strings{} : Strings{kModelFile});

      // The server is well again: the next try of the same command uploads, without a new export.
      server().clearFaults();
      const std::size_t created = server().media().size();
      server().clearRequests();
      KORFrmJournal::Clear();
      StartUpload(community(), "1001", document ? "document" : "model");
      EXPECT_EQ(server().media().size(), created + 1) << Trace() << testing::PrintToString(Notices());
      EXPECT_EQ(Posts(kUpload), 1u);
      EXPECT_TRUE(Notices().empty());
      const bool exportedOnce = KORPLMTestControls::Recorded().Generations.size() == exports;
      EXPECT_TRUE(exportedOnce);
      EXPECT_EQ(FilesUnder(Temp().path()), left);
      EXPECT_TRUE(Cancel());
      // The panel's controller goes with the panel's registration, as when the frame closes.
      KORFrmTestControls::Reset();
      PumpEventLoopOnce();
      const std::size_t objectsLeft = KORLiveObjects::Count() - std::min(objects, KORLiveObjects::Count());
      EXPECT_EQ(objectsLeft, 0u) << testing::PrintToString(KORLiveObjects::Describe());

      row.leftovers = (document ? (left.empty() ? "copy removed" : "copy LEFT") : (left.empty() ? "export LOST" : "export kept")) +
                      std::string(", ") + std::to_string(objectsLeft) + " objects" +
                      (server().media().size() == created + 1 ? ", retry uploaded" : ", retry FAILED");
      rows.push_back(row);
    }
  }
  std::cout << FormatFlowTable("Fault matrix (limits: connect 1 s, stalled 1 s at < 1024 B/s, total 3 s)", rows);
}
