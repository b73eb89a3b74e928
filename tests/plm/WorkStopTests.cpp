// The host's stop (KORWorkStop: a person's Ctrl-C, the application's deadline) ends the long
// product-data steps part way: reading a product file, the ratio step, the export. Each answers
// its failure and leaves the product data and the disk as they were.
#include <gtest/gtest.h>

#include <LUMPublishCommon/platform/KORIDstAbstractionGenerator.h>
#include <LUMPublishCommon/platform/KORIDstAdvSimplificationServices.h>
#include <LUMPublishCommon/platform/KOROmbLifeCycleRootsBag.h>
#include <LUMPublishCommon/platform/KORPLMExportUIServices.h>

#include <atomic>
#include <filesystem>

#include "host/objectmodel/KORLiveObjects.h"
#include "host/plm/KORPLMSession.h"
#include "host/plm/KORPLMTestControls.h"
#include "host/system/KORWorkStop.h"
#include "tests/support/TempDir.h"

namespace {

// The stop, asked for once it has been looked at `after` times: with 1 the step is under way
// when it comes.
class StopAfter {
 public:
  explicit StopAfter(int after) : _After(after) {
    KORWorkStop::Set([this] { return ++_Looks > _After; });
  }
  ~StopAfter() { KORWorkStop::Set({}); }
  StopAfter(const StopAfter&) = delete;
  StopAfter& operator=(const StopAfter&) = delete;

 private:
  int _After;
  std::atomic<int> _Looks{0};
};

std::string Product(const std::string& mesh) {
  return R"({"types": [{"name": "Part", "base": "NRXReference"}], "references": [{"id": "block", "type": "Part", "mesh": )" +
         mesh + "}]}";
}

std::string Box(int divisions) {
  return Product(R"({"shape": "box", "size": [1, 2, 3], "divisions": )" + std::to_string(divisions) + "}");
}

class WorkStop : public testing::Test {
 protected:
  void TearDown() override {
    KORWorkStop::Set({});
    KORPLMSession::Close();
    KORPLMTestControls::Reset();
  }
  void Open(const std::string& json) {
    std::string message;
    ASSERT_EQ(KORPLMSession::OpenText(json, _Dir.str(), message), S_OK) << message;
  }
  TempDir _Dir;
};

TEST_F(WorkStop, ReadingAProductFileStopsOnTheWay) {
  // The parser's events of a long list of numbers, the rows of a large shape.
  std::string numbers = "0, 0, 0, 1, 0, 0, 0, 1, 0";
  for (int i = 0; i < 30000; ++i) numbers += ", 0, 0, 1";
  const std::string explicitMesh = Product(R"({"positions": [)" + numbers + R"(], "triangles": [0, 1, 2]})");
  for (const auto& [json, after] : {std::pair{explicitMesh, 0}, std::pair{Box(400), 1}}) {
    const std::size_t liveBefore = KORLiveObjects::Count();
    StopAfter stop(after);
    std::string message;
    EXPECT_EQ(KORPLMSession::OpenText(json, _Dir.str(), message), E_ABORT) << message;
    EXPECT_EQ(message, "product file: reading it was stopped");
    EXPECT_FALSE(KORPLMSession::IsOpen());
    EXPECT_EQ(KORLiveObjects::Count(), liveBefore);
  }
}

TEST_F(WorkStop, ARatioStepUnderWayIsGivenUpAndLeavesTheMeshWhole) {
  // About a million triangles: the mesh library takes far longer on them than the first look.
  Open(Box(300));
  KORIDstAbstractionGenerator* generator = nullptr;
  KORIDstAdvSimplificationServices* advanced = nullptr;
  ASSERT_EQ(KORCreateDstAbstractionGenerator(generator), S_OK);
  ASSERT_EQ(KORCreateDstAdvSimplificationServices(advanced), S_OK);
  {
    KORBaseUnknown_var result;
    KOROmbLifeCycleRootsBag roots;
    ASSERT_EQ(generator->GenerateAbstraction(KORIPLMComponent_var(KORPLMSession::Find("block")), result, roots, 0), S_OK);
    unsigned char keepBorders = 1;
    int reserved = 0;
    double ratio = 0.5;
    StopAfter stop(1);
    EXPECT_EQ(advanced->SimplifyByRatio(result, ratio, keepBorders, reserved), E_ABORT);
    const auto& step = KORPLMTestControls::Recorded().RatioSteps.back();
    EXPECT_EQ(step.TrianglesBefore, 12 * 300 * 300);
    EXPECT_EQ(step.TrianglesAfter, step.TrianglesBefore);
  }
  generator->Release();
  advanced->Release();
}

TEST_F(WorkStop, AStoppedExportLeavesNoFile) {
  Open(Box(300));
  KORListPtrKORIPLMComponent list;
  KORIPLMComponent_var component(KORPLMSession::Find("block"));
  list.Append(component);
  const std::string path = (_Dir.path() / "Product.kvmd").string();
  StopAfter stop(1);
  EXPECT_EQ(KORPLMExportUIServices::ExportToKVMDWithXMLMesh(list, KORUnicodeString(std::string_view(path))), E_FAIL);
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
