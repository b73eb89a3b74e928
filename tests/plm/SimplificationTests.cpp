/*
 * Generates single-mesh simplifications of products, reduces them by a ratio, and checks the
 * results through recorded steps, saved objects and exported files. The usual path is to find a
 * component, let the generator make an unsaved object from it, and then simplify, save, export or
 * delete that object. The test controls record calls and switch failures on; they are shared by
 * the whole process, so the fixtures reset them. Several tests compare exported bytes between
 * thread counts, after removing the one identifier that differs from run to run.
 */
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

// The session member opens the sample product before SetUp runs and outlives TearDown, so the two
// services are released while the fixture still holds its session.
class Simplification : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(_Session.Result(), S_OK);
    // Tests read the latest ratio step and compare whole lists of recorded calls, so records of an
    // earlier test must be gone before this one starts.
    KORPLMTestControls::Reset();
    ASSERT_EQ(KORCreateDstAbstractionGenerator(_Generator), S_OK);
    ASSERT_EQ(KORCreateDstAdvSimplificationServices(_Advanced), S_OK);
  }
  void TearDown() override {
    // Plain pointers from the factories, not handles, so the fixture has to give them back itself.
    _Generator->Release();
    _Advanced->Release();
    KORPLMTestControls::Reset();
  }
  // Reads the identifier from the object itself and not from the session, so it also works for a
  // generated object that has not been saved and that Find does not know.
  static std::string IdOf(KORBaseUnknown* object) {
    KORPLMID id;
    KORNRXNavPLMServices::GetPLMID(KORIPLMComponent_var(object), id, 0, 0);
    return id.GetText().Str();
  }
  KORPLMSessionScope _Session{SampleProductPath()};
  KORIDstAbstractionGenerator* _Generator = nullptr;
  KORIDstAdvSimplificationServices* _Advanced = nullptr;
};

// Counts occurrences, not references: the wheel and the pedal are listed twice because the
// generated mesh holds a copy for each place they are used in.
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
  // Exactly one new object is expected. The bag hands it over as the list that the save call
  // takes.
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
  // Each save adds one list of identifiers to the record, so a single save of a single object
  // gives one list with one entry.
  EXPECT_EQ(KORPLMTestControls::Recorded().Saves, (std::vector<std::vector<std::string>>{{id}}));
  // Saving the same object again is refused.
  EXPECT_EQ(KORAdpOpenSaveServices::Save(created, nullptr), E_INVALIDARG);
}

TEST_F(Simplification, RatioStepDecimatesToTheRatio) {
  for (double ratio : {0.1, 0.5, 0.75}) {
    // A new object is generated for each ratio. The step changes the mesh it is given, so reusing
    // one object would multiply the ratios: 0.1 followed by 0.5 would leave about a twentieth.
    KORBaseUnknown_var result;
    KOROmbLifeCycleRootsBag roots;
    ASSERT_EQ(_Generator->GenerateAbstraction(KORIPLMComponent_var(KORPLMSession::Find("prd-bicycle")), result, roots, 0), S_OK);
    unsigned char flag = 1;
    int reserved = 0;
    double r = ratio;
    ASSERT_EQ(_Advanced->SimplifyByRatio(result, r, flag, reserved), S_OK);
    const auto& step = KORPLMTestControls::Recorded().RatioSteps.back();
    EXPECT_EQ(step.TrianglesBefore, BicycleTriangles());
    // The step may stop up to a tenth below the target but may exceed it by no more than one
    // triangle. For a target of 1000, results from 900 to 1001 pass.
    const double target = static_cast<double>(step.TrianglesBefore) * ratio;
    EXPECT_LE(step.TrianglesAfter, static_cast<long long>(target) + 1) << ratio;
    EXPECT_GE(step.TrianglesAfter, static_cast<long long>(target * 0.9)) << ratio;
  }
}

TEST_F(Simplification, RatioStepGivesTheSameBytesWhateverTheNumberOfThreads) {
  TempDir dir;
  // One full run with the given number of threads: generate, simplify to half, export, read back.
  // Expectations are used instead of assertions because a fatal assertion cannot stand in a
  // function that returns a value.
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
    // Puts the thread setting back before the next run or test, as it belongs to the static
    // session and not to this object.
    KORPLMSession::SetThreads(0);
    std::ifstream in(path, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    // The distiller's own identifier differs from run to run; the rest must not.
    const std::string id = IdOf(result);
    // The search goes on from the same position because erasing pulls the following text back to
    // it. Starting one identifier further on would skip over bytes not yet looked at.
    for (auto at = bytes.find(id); at != std::string::npos; at = bytes.find(id, at)) bytes.erase(at, id.size());
    return bytes;
  };
  const std::string one = simplifiedFile(1);
  // Makes sure that the step really removed triangles. Otherwise equal files could just mean that
  // nothing was done on any number of threads.
  EXPECT_LT(KORPLMTestControls::Recorded().RatioSteps.back().TrianglesAfter, BicycleTriangles());
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both files in full on a mismatch.
  for (unsigned threads : {2u, 3u, 8u}) EXPECT_TRUE(simplifiedFile(threads) == one) << threads << " threads";
}

// The analysis can be generated from but gives no triangles. The step must then succeed and still
// be recorded, with a count of 0, and not fail on an empty mesh.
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
  // The step accepts generated objects only. The count checked next shows that the refusal came
  // before any change to the mesh of the part.
  EXPECT_EQ(_Advanced->SimplifyByRatio(part, ratio, flag, reserved), E_INVALIDARG);
  EXPECT_EQ(KORPLMSession::TriangleCount("prt-wheel"), 2 * 96 * 24);  // product parts are never touched
  KORBaseUnknown_var result;
  KOROmbLifeCycleRootsBag roots;
  ASSERT_EQ(_Generator->GenerateAbstraction(KORIPLMComponent_var(KORPLMSession::Find("prt-wheel")), result, roots, 0), S_OK);
  // Zero, negative values and values above one are refused. The object itself is valid here, so
  // the error can come only from the ratio.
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
  // Calls are recorded as text in the order they were made. The comparison covers the whole list,
  // so a setter called in SetUp would break it.
  EXPECT_EQ(KORPLMTestControls::Recorded().GeneratorCalls,
            (std::vector<std::string>{"SetGenerationMode(2)", "SetAccuracy(0.2)", "SetGeneratorName(Gen)", "SetFlag(0)"}));
  KORBaseUnknown_var result;
  KOROmbLifeCycleRootsBag roots;
  EXPECT_EQ(_Generator->GenerateAbstraction(KORIPLMComponent_var(KORPLMSession::Find("doc-manual")), result, roots, 0),
            E_INVALIDARG);
  // An empty handle gets the same answer as an object that is no product. After both refusals the
  // result is still empty and no root has been added to the bag.
  EXPECT_EQ(_Generator->GenerateAbstraction(KORIPLMComponent_var(), result, roots, 0), E_INVALIDARG);
  EXPECT_FALSE(result);
  EXPECT_EQ(roots.GetSize(), 0);
}

TEST_F(Simplification, RecordsKeepTheirLatestThousand) {
  // The calls are numbered 0 to 1499. With room for 1000, the oldest 500 are dropped and the list
  // starts at 500.
  for (int i = 0; i < 1500; ++i) _Generator->SetFlag(i);
  const auto& calls = KORPLMTestControls::Recorded().GeneratorCalls;
  ASSERT_EQ(calls.size(), 1000u);
  EXPECT_EQ(calls.front(), "SetFlag(500)");
  EXPECT_EQ(calls.back(), "SetFlag(1499)");
}

TEST_F(Simplification, FactoriesFailOnRequest) {
  struct Case {
    Factory factory;
    // Wraps a factory with its own interface type behind one signature. The pointer is handed on
    // even when the call fails, so that the test can see that it stayed null.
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
    // Withdraws the request. The second creation shows that the failure lasts only as long as it
    // is asked for.
    KORPLMTestControls::FailFactory(c.factory, false);
    EXPECT_EQ(c.create(object), S_OK);
    // Has to be an assertion, since the next line calls through the pointer.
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
  // Without a reporter the call is refused as a whole and deletes nothing; the next call can
  // therefore still delete the object once.
  EXPECT_EQ(KORPLMDeleteServices::RunDelete(toDelete, deleted, nullptr), E_INVALIDARG);
  KORIReporter* reporter = nullptr;
  ASSERT_EQ(KORReporterServices::CreateNewReporter(reporter), S_OK);
  // S_FALSE stands for a partial result: the first entry is deleted and listed, the second gives
  // one message in the reporter.
  EXPECT_EQ(KORPLMDeleteServices::RunDelete(toDelete, deleted, reporter), S_FALSE);
  EXPECT_EQ(deleted.Size(), 1);
  EXPECT_EQ(reporter->GetMessageCount(), 1);
  EXPECT_EQ(KORPLMSession::Find(id), nullptr);
  // The objects in the list of deleted ones are left to the caller to release.
  KORReleaseAll(deleted);
  reporter->Release();
}

TEST_F(Simplification, AvailabilityFollowsTheSessionAndTheControl) {
  KORIDstSimplificationServices* services = nullptr;
  ASSERT_EQ(KORCreateDstSimplificationServices(services), S_OK);
  EXPECT_TRUE(services->IsAvailable(nullptr));
  KORPLMTestControls::SetSimplificationAvailable(false);
  EXPECT_FALSE(services->IsAvailable(nullptr));
  // Switched on again before the session is closed, so that the last answer can come only from the
  // missing session.
  KORPLMTestControls::SetSimplificationAvailable(true);
  KORPLMSession::Close();
  EXPECT_FALSE(services->IsAvailable(nullptr));
  services->Release();
}

// A product of `extra` parts given by their mesh and `parts` small ones of every shape, each its
// own mesh but one used twice, generated here.
std::string ManyPartsJson(int parts, std::vector<std::string> extra = {}) {
  // Given meshes come first and take the lowest numbers, so a single extra mesh becomes p0 and the
  // generated ones start at p1.
  std::vector<std::string>& meshes = extra;
  for (int i = 0; i < parts; ++i) {
    // The shape changes with i % 4 and the fineness with i % 5. Part 0 is a sphere of 28 by 14,
    // part 3 a cylinder of 34 by 17. The combinations repeat after 20 parts, but a repeated one
    // still gets a reference and a mesh of its own.
    const std::string n = std::to_string(14 + i % 5), twice = std::to_string(2 * (14 + i % 5));
    const std::string shapes[] = {
        R"("shape": "sphere", "radius": 3, "segments": )" + twice + R"(, "rings": )" + n,
        R"("shape": "torus", "majorRadius": 4, "minorRadius": 1, "segments": )" + twice + R"(, "sides": )" + n,
        R"("shape": "box", "size": [2, 3, 4], "divisions": )" + std::to_string((14 + i % 5) / 2),
        R"("shape": "cylinder", "radius": 2, "height": 5, "segments": )" + twice + R"(, "stacks": )" + n};
    meshes.push_back(shapes[i % 4]);
  }
  // The second use of p1 needs at least two meshes in all, or its reference would not exist. Since
  // it opens the list of instances, those added in the loop can all begin with a comma; the
  // references do so because the root comes before them.
  std::string instances = R"({"id": "again", "reference": "p1", "position": [0, 10, 0]})", references;
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    // Parts stand 10 apart along X: part 3 becomes instance i3 of p3 at [30, 0, 0].
    const std::string id = std::to_string(i), at = std::to_string(i * 10);
    instances += R"(, {"id": "i)" + id + R"(", "reference": "p)" + id + R"(", "position": [)" + at + ", 0, 0]}";
    references += R"(, {"id": "p)" + id + R"(", "type": "Part", "mesh": {)" + meshes[i] + "}}";
  }
  return R"({"types": [{"name": "Part", "base": "NRXReference"}], "references": [)"
         R"({"id": "root", "type": "Part", "instances": [)" +
         instances + "]}" + references + "]}";
}

// Has no session scope, unlike the fixture above: each run opens its product from text and closes
// it again. TearDown also puts back the thread setting and the records.
class SimplificationOfManyParts : public testing::Test {
 protected:
  void TearDown() override {
    KORPLMSession::SetThreads(0);
    KORPLMSession::Close();
    KORPLMTestControls::Reset();
  }
  // The export of the product's simplification on `threads` threads (none when not `exported`),
  // and the threads it ran on.
  std::string SimplifiedFile(const std::string& json, unsigned threads, unsigned char keepBorders, unsigned& ran,
                             bool exported = true) {
    std::string message;
    EXPECT_EQ(KORPLMSession::OpenText(json, _Dir.str(), message), S_OK) << message;
    KORPLMSession::SetThreads(threads);
    KORIDstAbstractionGenerator* generator = nullptr;
    KORIDstAdvSimplificationServices* advanced = nullptr;
    EXPECT_EQ(KORCreateDstAbstractionGenerator(generator), S_OK);
    EXPECT_EQ(KORCreateDstAdvSimplificationServices(advanced), S_OK);
    std::string bytes;
    {
      // The inner block ends the handles on the generated object before the services are released
      // and the session is closed below.
      KORBaseUnknown_var result;
      KOROmbLifeCycleRootsBag roots;
      EXPECT_EQ(generator->GenerateAbstraction(KORIPLMComponent_var(KORPLMSession::Find("root")), result, roots, 0), S_OK);
      int reserved = 0;
      double ratio = 0.4;
      EXPECT_EQ(advanced->SimplifyByRatio(result, ratio, keepBorders, reserved), S_OK);
      // Taken right after the step, so the last record is the one of this run. It tells how many
      // threads really worked, which can be fewer than were asked for.
      const auto& step = KORPLMTestControls::Recorded().RatioSteps.back();
      EXPECT_LT(step.TrianglesAfter, step.TrianglesBefore);
      ran = step.Threads;
      // Without the export the returned string stays empty, which serves a test that needs nothing
      // but the number of threads.
      if (exported) {
        KORListPtrKORIPLMComponent list;
        KORIPLMComponent_var component(result);
        list.Append(component);
        const std::string path = (_Dir.path() / "out.kvmd").string();
        EXPECT_EQ(KORPLMExportUIServices::ExportToKVMDWithXMLMesh(list, KORUnicodeString(std::string_view(path))), S_OK);
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        // The distiller's own identifier differs from run to run; the rest must not.
        KORPLMID id;
        KORNRXNavPLMServices::GetPLMID(component, id, 0, 0);
        const std::string text = id.GetText().Str();
        for (auto at = bytes.find(text); at != std::string::npos; at = bytes.find(text, at)) bytes.erase(at, text.size());
      }
    }
    generator->Release();
    advanced->Release();
    KORPLMSession::Close();
    return bytes;
  }
  TempDir _Dir;
};

TEST_F(SimplificationOfManyParts, GiveTheSameBytesOnOneThreadAndOnMany) {
  const std::string json = ManyPartsJson(40);
  // Each setting gets its own file from one thread to compare with; results of the two settings
  // are not compared with each other.
  for (unsigned char keepBorders : {1, 0}) {  // in place, and with the clustering fallback's copy
    unsigned ran = 0;
    const std::string one = SimplifiedFile(json, 1, keepBorders, ran);
    EXPECT_EQ(ran, 1u);
    for (unsigned threads : {2u, 5u, 12u}) {
      // This call also fills in the thread count, so it has to stand before the two checks that
      // read it.
      EXPECT_TRUE(SimplifiedFile(json, threads, keepBorders, ran) == one) << threads << " threads";
      EXPECT_GT(ran, 1u) << threads << " threads";  // the parts really went to several threads
      EXPECT_LE(ran, threads);
    }
  }
}

TEST_F(SimplificationOfManyParts, APartThatTakesMostOfTheModelKeepsTheStepToOneThread) {
  // The large part's working memory alone is more than the model's size and a half, and more
  // than the 32 MiB a small model may take.
  const std::string json = ManyPartsJson(6, {R"("shape": "sphere", "radius": 9, "segments": 800, "rings": 301)"});
  unsigned ran = 0;
  // Asks for eight threads and skips the export. The check that follows expects the step to have
  // kept to one of them because of the memory it would need.
  SimplifiedFile(json, 8, 1, ran, false);
  EXPECT_EQ(ran, 1u);
}

}  // namespace
