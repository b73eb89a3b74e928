#include <gtest/gtest.h>

#include <LUMPublishCommon/platform/KORAdpOpenSaveServices.h>
#include <LUMPublishCommon/platform/KORIDstAbstractionGenerator.h>
#include <LUMPublishCommon/platform/KORIDstAdvSimplificationServices.h>
#include <LUMPublishCommon/platform/KORIDstSimplificationServices.h>
#include <LUMPublishCommon/platform/KORIReporter.h>
#include <LUMPublishCommon/platform/KORNRXNavPLMServices.h>
#include <LUMPublishCommon/platform/KOROmbLifeCycleRootsBag.h>
#include <LUMPublishCommon/platform/KORPLMDeleteServices.h>
#include <LUMPublishCommon/platform/KORPLMID.h>
#include <LUMPublishCommon/platform/KORPLMTypeDescriptor.h>
#include <LUMPublishCommon/platform/KORPLMTypeH.h>
#include <LUMPublishCommon/platform/KORReporterServices.h>

#include <LUMPublishCommon/platform/KORPLMExportUIServices.h>

#include <fstream>

#include "host/plm/KORPLMSession.h"
#include "host/plm/KORPLMTestControls.h"
#include "tests/support/SampleProduct.h"
#include "tests/support/TempDir.h"

namespace {

using KORPLMTestControls::Factory;

class Simplification : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(_Session.Result(), S_OK);
    KORPLMTestControls::Reset();
    ASSERT_EQ(KORCreateDstAbstractionGenerator(_Generator), S_OK);
    ASSERT_EQ(KORCreateDstAdvSimplificationServices(_Advanced), S_OK);
  }
  void TearDown() override {
    _Generator->Release();
    _Advanced->Release();
    KORPLMTestControls::Reset();
  }
  static std::string IdOf(KORBaseUnknown* object) {
    KORPLMID id;
    KORNRXNavPLMServices::GetPLMID(KORIPLMComponent_var(object), id, 0, 0);
    return id.GetText().Str();
  }
  KORPLMSessionScope _Session{SampleProductPath()};
  KORIDstAbstractionGenerator* _Generator = nullptr;
  KORIDstAdvSimplificationServices* _Advanced = nullptr;
};

long long BicycleTriangles() {
  long long n = 0;
  for (const char* part : {"prt-frame", "prt-wheel", "prt-wheel", "prt-saddle", "prt-handlebar", "prt-crank", "prt-pedal",
                           "prt-pedal"})
    n += KORPLMSession::TriangleCount(part);
  return n;
}

TEST_F(Simplification, GenerationMakesAnUnsavedDistillerWithTheWholeMesh) {
  KORBaseUnknown_var result;
  KOROmbLifeCycleRootsBag roots;
  ASSERT_EQ(_Generator->GenerateAbstraction(KORIPLMComponent_var(KORPLMSession::Find("prd-bicycle")), result, roots, 0), S_OK);
  ASSERT_TRUE(result);
  ASSERT_EQ(roots.GetSize(), 1);
  const std::string id = IdOf(result);
  KORString type;
  KORPLMTypeDescriptor(KORPLMTypeH(KORIPLMComponent_var(result))).GetTypeName(type);
  EXPECT_EQ(type, KORString("KOR_Distiller_Ref"));
  EXPECT_EQ(KORPLMSession::Find(id), nullptr);  // not saved yet

  KORListPtrKORBaseUnknown created;
  roots.GetRoots(created);
  ASSERT_EQ(KORAdpOpenSaveServices::Save(created, nullptr), S_OK);
  EXPECT_EQ(KORPLMSession::TriangleCount(id), BicycleTriangles());
  EXPECT_EQ(KORPLMTestControls::Recorded().Saves, (std::vector<std::vector<std::string>>{{id}}));
  // Saving the same object again is refused.
  EXPECT_EQ(KORAdpOpenSaveServices::Save(created, nullptr), E_INVALIDARG);
}

TEST_F(Simplification, RatioStepDecimatesToTheRatio) {
  for (double ratio : {0.1, 0.5, 0.75}) {
    KORBaseUnknown_var result;
    KOROmbLifeCycleRootsBag roots;
    ASSERT_EQ(_Generator->GenerateAbstraction(KORIPLMComponent_var(KORPLMSession::Find("prd-bicycle")), result, roots, 0), S_OK);
    unsigned char flag = 1;
    int reserved = 0;
    double r = ratio;
    ASSERT_EQ(_Advanced->SimplifyByRatio(result, r, flag, reserved), S_OK);
    const auto& step = KORPLMTestControls::Recorded().RatioSteps.back();
    EXPECT_EQ(step.TrianglesBefore, BicycleTriangles());
    const double target = static_cast<double>(step.TrianglesBefore) * ratio;
    EXPECT_LE(step.TrianglesAfter, static_cast<long long>(target) + 1) << ratio;
    EXPECT_GE(step.TrianglesAfter, static_cast<long long>(target * 0.9)) << ratio;
  }
}

TEST_F(Simplification, RatioStepGivesTheSameBytesWhateverTheNumberOfThreads) {
  TempDir dir;
  const auto simplifiedFile = [&](unsigned threads) {
    KORPLMSession::SetThreads(threads);
    KORBaseUnknown_var result;
    KOROmbLifeCycleRootsBag roots;
    EXPECT_EQ(_Generator->GenerateAbstraction(KORIPLMComponent_var(KORPLMSession::Find("prd-bicycle")), result, roots, 0),
              S_OK);
    unsigned char flag = 1;
    int reserved = 0;
    double ratio = 0.5;
    EXPECT_EQ(_Advanced->SimplifyByRatio(result, ratio, flag, reserved), S_OK);
    KORListPtrKORIPLMComponent list;
    KORIPLMComponent_var component(result);
    list.Append(component);
    const std::string path = (dir.path() / ("t" + std::to_string(threads) + ".kvmd")).string();
    EXPECT_EQ(KORPLMExportUIServices::ExportToKVMDWithXMLMesh(list, KORUnicodeString(std::string_view(path))), S_OK);
    KORPLMSession::SetThreads(0);
    std::ifstream in(path, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    // The distiller's own identifier differs from run to run; the rest must not.
    const std::string id = IdOf(result);
    for (auto at = bytes.find(id); at != std::string::npos; at = bytes.find(id, at)) bytes.erase(at, id.size());
    return bytes;
  };
  const std::string one = simplifiedFile(1);
  EXPECT_LT(KORPLMTestControls::Recorded().RatioSteps.back().TrianglesAfter, BicycleTriangles());
  for (unsigned threads : {2u, 3u, 8u}) EXPECT_TRUE(simplifiedFile(threads) == one) << threads << " threads";
}

TEST_F(Simplification, RatioStepOfAnObjectWithoutTrianglesLeavesItAsItIs) {
  KORBaseUnknown_var result;
  KOROmbLifeCycleRootsBag roots;
  ASSERT_EQ(_Generator->GenerateAbstraction(KORIPLMComponent_var(KORPLMSession::Find("ana-frame-stress")), result, roots, 0),
            S_OK);
  unsigned char flag = 1;
  int reserved = 0;
  double ratio = 0.5;
  EXPECT_EQ(_Advanced->SimplifyByRatio(result, ratio, flag, reserved), S_OK);
  EXPECT_EQ(KORPLMTestControls::Recorded().RatioSteps.back().TrianglesAfter, 0);
}

TEST_F(Simplification, RatioStepRefusesForeignObjectsAndBadRatios) {
  KORBaseUnknown_var part(KORPLMSession::Find("prt-wheel"));
  unsigned char flag = 1;
  int reserved = 0;
  double ratio = 0.5;
  EXPECT_EQ(_Advanced->SimplifyByRatio(part, ratio, flag, reserved), E_INVALIDARG);
  EXPECT_EQ(KORPLMSession::TriangleCount("prt-wheel"), 2 * 96 * 24);  // product parts are never touched
  KORBaseUnknown_var result;
  KOROmbLifeCycleRootsBag roots;
  ASSERT_EQ(_Generator->GenerateAbstraction(KORIPLMComponent_var(KORPLMSession::Find("prt-wheel")), result, roots, 0), S_OK);
  for (double bad : {0.0, -0.5, 1.5}) {
    ratio = bad;
    EXPECT_EQ(_Advanced->SimplifyByRatio(result, ratio, flag, reserved), E_INVALIDARG) << bad;
  }
}

TEST_F(Simplification, GeneratorRecordsItsSettingsAndRefusesNonProducts) {
  _Generator->SetGenerationMode(2);
  _Generator->SetAccuracy(0.2f);
  _Generator->SetGeneratorName(KORUnicodeString("Gen"));
  _Generator->SetFlag(0);
  EXPECT_EQ(KORPLMTestControls::Recorded().GeneratorCalls,
            (std::vector<std::string>{"SetGenerationMode(2)", "SetAccuracy(0.2)", "SetGeneratorName(Gen)", "SetFlag(0)"}));
  KORBaseUnknown_var result;
  KOROmbLifeCycleRootsBag roots;
  EXPECT_EQ(_Generator->GenerateAbstraction(KORIPLMComponent_var(KORPLMSession::Find("doc-manual")), result, roots, 0),
            E_INVALIDARG);
  EXPECT_EQ(_Generator->GenerateAbstraction(KORIPLMComponent_var(), result, roots, 0), E_INVALIDARG);
  EXPECT_FALSE(result);
  EXPECT_EQ(roots.GetSize(), 0);
}

TEST_F(Simplification, FactoriesFailOnRequest) {
  struct Case {
    Factory factory;
    std::function<HRESULT(KORBaseUnknown*&)> create;
  } cases[] = {
      {Factory::Simplification, [](KORBaseUnknown*& o) { KORIDstSimplificationServices* p = nullptr; HRESULT hr = KORCreateDstSimplificationServices(p); o = p; return hr; }},
      {Factory::AdvSimplification, [](KORBaseUnknown*& o) { KORIDstAdvSimplificationServices* p = nullptr; HRESULT hr = KORCreateDstAdvSimplificationServices(p); o = p; return hr; }},
      {Factory::Generator, [](KORBaseUnknown*& o) { KORIDstAbstractionGenerator* p = nullptr; HRESULT hr = KORCreateDstAbstractionGenerator(p); o = p; return hr; }},
  };
  for (const Case& c : cases) {
    KORPLMTestControls::FailFactory(c.factory);
    KORBaseUnknown* object = nullptr;
    EXPECT_EQ(c.create(object), E_FAIL);
    EXPECT_EQ(object, nullptr);
    KORPLMTestControls::FailFactory(c.factory, false);
    EXPECT_EQ(c.create(object), S_OK);
    ASSERT_NE(object, nullptr);
    object->Release();
  }
}

TEST_F(Simplification, DeleteRemovesSavedObjectsAndReportsOthers) {
  KORBaseUnknown_var result;
  KOROmbLifeCycleRootsBag roots;
  ASSERT_EQ(_Generator->GenerateAbstraction(KORIPLMComponent_var(KORPLMSession::Find("prt-saddle")), result, roots, 0), S_OK);
  KORListPtrKORBaseUnknown created;
  roots.GetRoots(created);
  ASSERT_EQ(KORAdpOpenSaveServices::Save(created, nullptr), S_OK);
  const std::string id = IdOf(result);

  KORIPLMComponent_var saved(result);
  KORListPtrKORIPLMComponent toDelete, deleted;
  toDelete.Append(saved);
  toDelete.Append(saved);  // the second time it is no longer stored
  EXPECT_EQ(KORPLMDeleteServices::RunDelete(toDelete, deleted, nullptr), E_INVALIDARG);
  KORIReporter* reporter = nullptr;
  ASSERT_EQ(KORReporterServices::CreateNewReporter(reporter), S_OK);
  EXPECT_EQ(KORPLMDeleteServices::RunDelete(toDelete, deleted, reporter), S_FALSE);
  EXPECT_EQ(deleted.Size(), 1);
  EXPECT_EQ(reporter->GetMessageCount(), 1);
  EXPECT_EQ(KORPLMSession::Find(id), nullptr);
  KORReleaseAll(deleted);
  reporter->Release();
}

TEST_F(Simplification, AvailabilityFollowsTheSessionAndTheControl) {
  KORIDstSimplificationServices* services = nullptr;
  ASSERT_EQ(KORCreateDstSimplificationServices(services), S_OK);
  EXPECT_TRUE(services->IsAvailable(nullptr));
  KORPLMTestControls::SetSimplificationAvailable(false);
  EXPECT_FALSE(services->IsAvailable(nullptr));
  KORPLMTestControls::SetSimplificationAvailable(true);
  KORPLMSession::Close();
  EXPECT_FALSE(services->IsAvailable(nullptr));
  services->Release();
}

}  // namespace
