// Many share flows in one host process: the whole flow from the command's start to the page's
// "ContentCreated", a model and a document in turn, against the real devserver. Counted
// objects must come back to their start after every flow, open descriptors and resident memory
// may not grow beyond small bounds once the first flows have warmed the caches. The sanitizer
// build runs the same with LeakSanitizer on. KOR_SOAK_FLOWS sets the number (200 by default).
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "host/frame/window/KORFrmJournal.h"
#include "host/objectmodel/KORLiveObjects.h"
#include "host/web/KORHostSessionArgs.h"
#include "tests/reliability/FlowTable.h"
#include "tests/reliability/ProcessUsage.h"
#include "tests/reliability/ReliabilityFixture.h"
#include "tests/support/AddressSanitizer.h"

namespace {

using Strings = std::vector<std::string>;

int Flows() {
  const char* set = std::getenv("KOR_SOAK_FLOWS");
  const int flows = set ? std::atoi(set) : 0;
  return flows > 0 ? flows : 200;
}

// AddressSanitizer holds freed memory in quarantine (up to 256 MiB) and so grows resident
// memory by design; there, LeakSanitizer's report at exit takes the place of the memory bound.
constexpr bool kMemoryBound = !kAddressSanitizerBuild;

constexpr int kWarmUp = 10;
constexpr std::size_t kDescriptorSlack = 2;        // a kept-alive connection more or less
constexpr std::size_t kResidentSlack = 16u << 20;  // allocator and cache noise, not one flow's worth

}  // namespace

class Soak : public ReliabilityTest {
 public:
  void Configure(devserver::Options& options) override {
    options.recordBodyLimit = 0;  // the server's recording is not what is measured
  }
};

TEST_F(Soak, ManyShareFlowsInOneProcessLeaveNothingBehind) {
  const int flows = Flows();
  // The panel and its controller stay registered from the first share on, as in a host that
  // keeps its frame: the count after the first flow is what every later flow must return to.
  std::size_t objects = 0;
  std::size_t descriptors = 0, resident = 0;
  std::vector<FlowRow> rows;
  std::chrono::milliseconds blocked{0}, slowest{0};
  const auto started = std::chrono::steady_clock::now();
  for (int flow = 1; flow <= flows; ++flow) {
    const bool document = flow % 2 == 0;
    KORFrmJournal::Clear();
    ClearCookies();
    KORHostSessionArgs::Clear();
    server().clearRequests();
    Start(Strings{document ? kDocument : kModel});
    const auto spent = TimedStartUpload(community(), "1001", document ? "document" : "model");
    blocked += spent;
    slowest = std::max(slowest, spent);
    ASSERT_EQ(server().media().size(), static_cast<std::size_t>(flow)) << "flow " << flow << "\n" << Trace() << ShownNotice();
    Notify("ContentCreated=" + PageEncode(R"({"success":true})"));
    ASSERT_TRUE(CommandEnds()) << "flow " << flow;
    if (flow == 1) objects = KORLiveObjects::Count();
    ASSERT_EQ(KORLiveObjects::Count(), objects) << "flow " << flow << " " << testing::PrintToString(KORLiveObjects::Describe());
    if (flow == kWarmUp) {
      descriptors = OpenFileDescriptors();
      resident = ResidentBytes();
    }
    if (flow == kWarmUp || flow % 50 == 0 || flow == flows) {
      FlowRow row;
      row.name = "after flow " + std::to_string(flow);
      row.result = std::to_string(server().media().size()) + " uploaded";
      row.notice = ShownNotice();
      row.blocked = slowest;
      row.leftovers = std::to_string(KORLiveObjects::Count() - objects) + " objects, " +
                      std::to_string(OpenFileDescriptors()) + " fds, RSS " +
                      std::to_string(ResidentBytes() >> 20) + " MiB, files " +
                      std::to_string(FilesUnder(Temp().path()).size());
      rows.push_back(row);
    }
  }
  const auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  if (flows > kWarmUp) {
    EXPECT_LE(OpenFileDescriptors(), descriptors + kDescriptorSlack);
    if (kMemoryBound) {
      EXPECT_LE(ResidentBytes(), resident + kResidentSlack)
          << "RSS grew by " << ((ResidentBytes() - resident) >> 10) << " KiB after flow " << kWarmUp;
    }
  }
  std::cout << FormatFlowTable("Soak: " + std::to_string(flows) + " share flows in " + std::to_string(wall.count()) +
                                   " ms, mean blocked " + std::to_string(blocked.count() / flows) +
                                   " ms (the blocked column: slowest StartUpload so far)",
                               rows);
}
