/*
 * Exercises the model preparation against a simulated PLM session, from setting up the
 * simplification services through simplifying, saving and exporting to the deletion of temporary
 * objects. The tests arrange failures through KORPLMTestControls, drive a PreparationOwner, and
 * then compare the recorded calls, the session's stored objects and the exported file read back
 * from disk. Those controls and records are shared state, so the fixture resets them around each
 * test and loops over failure cases reset them again before arranging the next one. Temporary
 * objects are deleted when the owner ends, which is why several tests keep it in an inner scope
 * and check the deletions afterwards.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <LUMPublishCommon/platform/KORGet3DFixedAccuracy.h>
#include <LUMPublishCommon/platform/KORSysEnvironment.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "host/frame/editor/KORFrmAccuracyControls.h"
#include "host/objectmodel/KORLiveObjects.h"
#include "host/plm/KORPLMTestControls.h"
#include "tests/modelprep/PreparationOwner.h"
#include "tests/plm/KvmdFile.h"
#include "tests/support/SampleProduct.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace {

using KORPLMTestControls::Factory;
using Variant = KORLUMPreparationVariant;

// Triangle total of the unsimplified bicycle. Wheel and pedal are listed twice because the product
// uses two of each, so the sum counts instances rather than distinct parts.
long long BicycleTriangles() {
  long long n = 0;
  for (const char* part : {"prt-frame", "prt-wheel", "prt-wheel", "prt-saddle", "prt-handlebar", "prt-crank",
                           "prt-pedal", "prt-pedal"})
    n += KORPLMSession::TriangleCount(part);
  return n;
}

// Gives each test its own session and temporary directory. A session that did not open stops the
// test in SetUp, and TearDown resets the controls so that an arranged failure cannot reach the
// next test.
class ModelPreparation : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(_Session.Result(), S_OK) << _Session.Message();
    KORPLMTestControls::Reset();
  }
  void TearDown() override { KORPLMTestControls::Reset(); }
  std::string TempFile(const std::string& name) const { return (_Temp.path() / name).string(); }

  // The order of these members matters: the directory must exist before KORTemp is pointed at it,
  // and destruction in reverse order restores the variable before the directory goes.
  TempDir _Temp;
  ScopedEnv _TempEnv{"KORTemp", _Temp.str()};
  // Removed for the whole test so that a value from the surrounding environment cannot make a
  // provider qualify.
  ScopedEnv _DontOpen{"ODT_DONT_OPEN_URL", std::nullopt};
  KORPLMSessionScope _Session{SampleProductPath()};
};

// PLM1 qualifies with or without the variable. TST needs ODT_DONT_OPEN_URL to be set, and an empty
// value counts as set. PLM2 and a missing provider name do not qualify even with "1".
TEST_F(ModelPreparation, SetUpOnlyForAQualifyingProvider) {
  struct Case {
    std::optional<std::string> provider, dontOpenUrl;
    bool qualifies;
  } cases[] = {{"PLM1", std::nullopt, true}, {"PLM1", "1", true}, {"TST", std::nullopt, false},
               {"TST", "", true},            {"TST", "yes", true}, {"PLM2", "1", false},
               {std::nullopt, "1", false}};
  for (const Case& c : cases) {
    KORPLMTestControls::SetProviderName(c.provider);
    ScopedEnv dontOpen("ODT_DONT_OPEN_URL", c.dontOpenUrl);
    PreparationOwner owner(Variant::Classic);
    owner.SetUp();
    const std::string name = c.provider.value_or("none") + "/" + (c.dontOpenUrl ? "'" + *c.dontOpenUrl + "'" : "unset");
    EXPECT_EQ(owner.Preparation.SimplificationServices() != nullptr, c.qualifies) << name;
    EXPECT_EQ(owner.Preparation.AdvSimplificationServices() != nullptr, c.qualifies) << name;
    EXPECT_EQ(owner.Preparation.AbstractionGenerator() != nullptr, c.qualifies) << name;
    // No component is passed, so the answer here follows from the services alone.
    EXPECT_EQ(owner.Preparation.IsSimplificationAvailable(nullptr), c.qualifies) << name;
  }
}

// The live object count is taken after the first set-up. An unchanged count after the second shows
// that the new services took the place of the old ones instead of adding to them.
TEST_F(ModelPreparation, ASecondSetUpReplacesTheServicesOfTheFirst) {
  PreparationOwner owner(Variant::Share);
  owner.SetUp();
  const std::size_t live = KORLiveObjects::Count();
  owner.SetUp();
  EXPECT_EQ(KORLiveObjects::Count(), live);
  EXPECT_EQ(KORPLMTestControls::Recorded().FactoryCalls[0], 2);
  EXPECT_NE(owner.Preparation.AbstractionGenerator(), nullptr);
  // A second set-up whose factory fails leaves nothing of the first behind either.
  KORPLMTestControls::FailFactory(Factory::AdvSimplification);
  owner.SetUp();
  EXPECT_NE(owner.Preparation.SimplificationServices(), nullptr);
  EXPECT_EQ(owner.Preparation.AdvSimplificationServices(), nullptr);
  EXPECT_EQ(owner.Preparation.AbstractionGenerator(), nullptr);
  // The simplification service was created anew, while the advanced service and the generator are
  // gone: two objects fewer than before.
  EXPECT_EQ(KORLiveObjects::Count(), live - 2);
}

// Lets each of the three factories fail in turn. With failing = 1 the first object exists, the
// second factory is called once but yields nothing, and the third is not called at all.
TEST_F(ModelPreparation, AFailingFactoryStopsTheChainAndTheModelGoesOutUnsimplified) {
  for (int failing = 0; failing < 3; ++failing) {
    KORPLMTestControls::Reset();
    KORPLMTestControls::FailFactory(static_cast<Factory>(failing));
    {
      PreparationOwner owner(Variant::Classic);
      owner.SetUp();
      const bool created[3] = {owner.Preparation.SimplificationServices() != nullptr,
                               owner.Preparation.AdvSimplificationServices() != nullptr,
                               owner.Preparation.AbstractionGenerator() != nullptr};
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(created[i], i < failing) << "failing " << failing << ", object " << i;
        EXPECT_EQ(KORPLMTestControls::Recorded().FactoryCalls[i], i <= failing ? 1 : 0) << failing;
      }
      // Available needs the simplification and the advanced services; the generator does not count.
      EXPECT_EQ(owner.Preparation.IsSimplificationAvailable(nullptr), failing == 2) << failing;
      std::string path, exported;
      // Preparing still succeeds in all three cases, and the product itself is exported under its
      // own identifier.
      EXPECT_EQ(owner.Prepare("prd-bicycle", 1, path, exported), S_OK);
      EXPECT_EQ(exported, "prd-bicycle");
      EXPECT_TRUE(KORPLMTestControls::Recorded().Generations.empty());
      EXPECT_TRUE(KORPLMTestControls::Recorded().GeneratorCalls.empty());
    }
    // Checked after the owner has ended: without a generated object there is nothing to delete.
    EXPECT_TRUE(KORPLMTestControls::Recorded().Deletes.empty());
  }
}

// The share run records the fixed accuracy of 0.05. With the fixed accuracy set to 0, the classic
// run records 0.2 and also names the generator before setting the flag.
TEST_F(ModelPreparation, GeneratorSettingsOfEachVariant) {
  KORFrmSetFixedAccuracy(0.05f);
  ASSERT_EQ(KORGet3DFixedAccuracy(), 0.05f);
  {
    PreparationOwner share(Variant::Share);
    share.SetUp();
  }
  EXPECT_EQ(KORPLMTestControls::Recorded().GeneratorCalls,
            (std::vector<std::string>{"SetGenerationMode(2)", "SetAccuracy(0.05)", "SetFlag(0)"}));
  KORFrmSetFixedAccuracy(0);
  // Clears the recorded calls; otherwise the classic list would begin with the three from the
  // share run.
  KORPLMTestControls::Reset();
  {
    PreparationOwner classic(Variant::Classic);
    classic.SetUp();
  }
  EXPECT_EQ(KORPLMTestControls::Recorded().GeneratorCalls,
            (std::vector<std::string>{"SetGenerationMode(2)", "SetAccuracy(0.2)", "SetGeneratorName(ZezozazevOdedi)",
                                      "SetFlag(0)"}));
}

// Follows one complete classic run, from generation, ratio step and save to the exported file, and
// then to the deletion at the owner's end.
TEST_F(ModelPreparation, ClassicSimplifiesSavesExportsAndDeletesTheDistillerOnce) {
  std::string path, distiller;
  {
    PreparationOwner owner(Variant::Classic);
    owner.SetUp();
    ASSERT_EQ(owner.Prepare("prd-bicycle", 1, path, distiller), S_OK);
    EXPECT_EQ(path, TempFile("Product.kvmd"));
    const auto& records = KORPLMTestControls::Recorded();
    ASSERT_EQ(records.Generations.size(), 1u);
    // The unlocker has to be held while the generation runs, and none may remain active once
    // Prepare has returned.
    EXPECT_TRUE(records.Generations[0].UnlockerHeld);
    EXPECT_EQ(KORPLMTestControls::ActiveUnlockers(), 0);
    ASSERT_EQ(records.RatioSteps.size(), 1u);
    EXPECT_EQ(records.RatioSteps[0].Ratio, 0.5);
    EXPECT_EQ(records.RatioSteps[0].Flag, 1);
    EXPECT_EQ(records.RatioSteps[0].Reserved, 0);
    EXPECT_EQ(records.Saves, (std::vector<std::vector<std::string>>{{distiller}}));
    ASSERT_EQ(owner.Preparation.TemporaryObjects().Size(), 1);
    EXPECT_NE(KORPLMSession::Find(distiller), nullptr);

    const KvmdFile file = KvmdFile::Read(path);
    ASSERT_TRUE(file.Loaded);
    EXPECT_EQ(file.Roots, std::vector<std::string>{distiller});
    const auto& ref = file.References.at(distiller);
    EXPECT_EQ(ref.Type, "KOR_Distiller_Ref");
    EXPECT_EQ(ref.Triangles, KORPLMSession::TriangleCount(distiller));
    // Ratio 0.5 need not hit exactly half. The upper limit allows one triangle above the integer
    // half and the lower one is 45 percent: a total of 1001 would accept 450 to 501.
    EXPECT_LE(ref.Triangles, BicycleTriangles() / 2 + 1);
    EXPECT_GE(ref.Triangles, BicycleTriangles() * 45 / 100);
    // While the owner lives the distiller must stay stored.
    EXPECT_TRUE(records.Deletes.empty());
  }
  // One delete call with one identifier, after which the session no longer finds the object.
  EXPECT_EQ(KORPLMTestControls::Recorded().Deletes, (std::vector<std::vector<std::string>>{{distiller}}));
  EXPECT_EQ(KORPLMSession::Find(distiller), nullptr);
}

// Two ways for the save to come to nothing: the generation returns no roots, or the save itself
// fails. The abstraction is still exported, but as it was never stored it must not be listed for
// deletion.
TEST_F(ModelPreparation, UnsavedAbstractionIsExportedButNotListed) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
  } cases[] = {{"empty roots bag", [] { KORPLMTestControls::SetGenerationFillsRoots(false); }},
               {"failing save", [] { KORPLMTestControls::FailSave(); }}};
  for (const Case& c : cases) {
    // The reset has to come before the arrangement, since it would also undo it.
    KORPLMTestControls::Reset();
    c.arrange();
    PreparationOwner owner(Variant::Classic);
    owner.SetUp();
    std::string path, exported;
    ASSERT_EQ(owner.Prepare("prd-drivetrain", 1, path, exported), S_OK) << c.name;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(exported.rfind("dst-", 0), 0u) << c.name << ": " << exported;
    EXPECT_EQ(KORPLMSession::Find(exported), nullptr) << c.name;
    EXPECT_EQ(owner.Preparation.TemporaryObjects().Size(), 0) << c.name;
    EXPECT_EQ(KvmdFile::Read(path).Roots, std::vector<std::string>{exported}) << c.name;
  }
  EXPECT_TRUE(KORPLMTestControls::Recorded().Deletes.empty());
}

// After the save, an object is made for the saved identifier, and that object decides the outcome.
// Without one, the export falls back to the original product. An object of another type is
// exported but not listed, so it would not be deleted as a temporary object.
TEST_F(ModelPreparation, TheObjectMadeForTheSavedIdentifierDecidesWhatIsExportedAndListed) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool exportsDistiller, listed;
  } cases[] = {{"a new distiller object", [] {}, true, true},
               {"no object", [] { KORPLMTestControls::FailCreateSimpleObj(); }, false, false},
               {"an object of another type", [] { KORPLMTestControls::SetCreatedObjectType("NRXReference"); }, true,
                false}};
  for (const Case& c : cases) {
    KORPLMTestControls::Reset();
    c.arrange();
    PreparationOwner owner(Variant::Share);
    owner.SetUp();
    std::string path, exported;
    ASSERT_EQ(owner.Prepare("prd-drivetrain", 1, path, exported), S_OK) << c.name;
    const auto& saves = KORPLMTestControls::Recorded().Saves;
    ASSERT_EQ(saves.size(), 1u) << c.name;
    // The identifier comes from the recorded save because the exported one differs when no object
    // could be made.
    const std::string distiller = saves[0].at(0);
    EXPECT_EQ(exported, c.exportsDistiller ? distiller : "prd-drivetrain") << c.name;
    EXPECT_EQ(KvmdFile::Read(path).Roots, std::vector<std::string>{exported}) << c.name;
    ASSERT_EQ(owner.Preparation.TemporaryObjects().Size(), c.listed ? 1 : 0) << c.name;
    if (c.listed) {  // the object made for the identifier, not the stored one
      EXPECT_NE(static_cast<KORBaseUnknown*>(owner.Preparation.TemporaryObjects()[1]), KORPLMSession::Find(distiller));
    }
  }
}

// The two failures have different effects. A failed ratio step leaves a stored and listed
// abstraction with the full triangle count, whereas a failed generation leaves nothing to reduce,
// so the original goes out and the ratio step is skipped.
TEST_F(ModelPreparation, FailuresOfTheGenerationOrRatioStepDoNotStopTheExport) {
  KORPLMTestControls::FailRatioStep();
  {
    PreparationOwner owner(Variant::Classic);
    owner.SetUp();
    std::string path, exported;
    ASSERT_EQ(owner.Prepare("prd-bicycle", 1, path, exported), S_OK);
    EXPECT_EQ(KvmdFile::Read(path).References.at(exported).Triangles, BicycleTriangles());
    EXPECT_EQ(owner.Preparation.TemporaryObjects().Size(), 1);
  }
  // Lifts the ratio failure, so that the empty list of ratio steps below is down to the generation
  // alone.
  KORPLMTestControls::Reset();
  KORPLMTestControls::FailGeneration();
  PreparationOwner owner(Variant::Classic);
  owner.SetUp();
  std::string path, exported;
  ASSERT_EQ(owner.Prepare("prd-bicycle", 1, path, exported), S_OK);
  EXPECT_EQ(exported, "prd-bicycle");
  EXPECT_TRUE(KORPLMTestControls::Recorded().RatioSteps.empty());
}

TEST_F(ModelPreparation, ClassicSimplifiesADistillerLikeAnyOtherComponent) {
  PreparationOwner owner(Variant::Classic);
  owner.SetUp();
  std::string path, first, second;
  ASSERT_EQ(owner.Prepare("prt-wheel", 1, path, first), S_OK);
  // The first distiller is still stored because its owner is alive, so its identifier can be
  // prepared again. The result is a second distiller, and both are listed.
  ASSERT_EQ(owner.Prepare(first, 1, path, second), S_OK);
  EXPECT_NE(second, first);
  EXPECT_EQ(owner.Preparation.TemporaryObjects().Size(), 2);
}

// The first name ignores the position; the fallback name uses it together with the process number,
// as in "Product", the process number and "_2.kvmd" for position 2.
TEST_F(ModelPreparation, ExistingFileIsReplacedAndAnUndeletableOneGivesTheSecondName) {
  PreparationOwner owner(Variant::Classic);  // no set-up: plain export
  _Temp.write("Product.kvmd", "old content");
  std::string path, exported;
  ASSERT_EQ(owner.Prepare("prt-saddle", 2, path, exported), S_OK);
  EXPECT_EQ(path, TempFile("Product.kvmd"));
  EXPECT_TRUE(KvmdFile::Read(path).Loaded);

  // A directory of that name cannot be deleted as a file.
  std::filesystem::remove(TempFile("Product.kvmd"));
  _Temp.write("Product.kvmd/keep", "x");
  ASSERT_EQ(owner.Prepare("prt-saddle", 2, path, exported), S_OK);
  EXPECT_EQ(path, TempFile("Product" + std::to_string(KORGetProcessId()) + "_2.kvmd"));
  EXPECT_TRUE(KvmdFile::Read(path).Loaded);
  EXPECT_TRUE(std::filesystem::exists(TempFile("Product.kvmd/keep")));
}

TEST_F(ModelPreparation, ALinkNamedLikeTheFileIsReplacedNotFollowed) {
  PreparationOwner owner(Variant::Classic);
  _Temp.write("elsewhere/kept", "someone else's file");
  // Tries a link to a missing file, where following it would create the target, and a link to an
  // existing file, where following it would overwrite the content.
  for (const std::string& target : {TempFile("elsewhere/nowhere"), TempFile("elsewhere/kept")}) {
    std::filesystem::create_symlink(target, TempFile("Product.kvmd"));
    std::string path, exported;
    ASSERT_EQ(owner.Prepare("prt-saddle", 1, path, exported), S_OK) << target;
    EXPECT_EQ(path, TempFile("Product.kvmd"));
    // symlink_status looks at the entry itself. Asking about the path directly would follow a link
    // and accept one that points to a regular file.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path))) << target;
    EXPECT_TRUE(KvmdFile::Read(path).Loaded);
    // Frees the name, as creating the next link would fail on an existing entry.
    std::filesystem::remove(path);
  }
  EXPECT_FALSE(std::filesystem::exists(TempFile("elsewhere/nowhere")));
  std::ifstream kept(TempFile("elsewhere/kept"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "someone else's file");
}

TEST_F(ModelPreparation, TemporaryDirectoryUnsetOrMissing) {
  PreparationOwner owner(Variant::Classic);
  std::string path = "unchanged", exported;
  {
    // This scope ends before the variable is unset below, so the two cases do not overlap.
    ScopedEnv missing("KORTemp", TempFile("no-such-dir"));
    EXPECT_EQ(owner.Prepare("prt-saddle", 1, path, exported), E_FAIL);
  }
  // Unset: the name alone, relative to the working directory.
  ScopedEnv unset("KORTemp", std::nullopt);
  const auto cwd = std::filesystem::current_path();
  // The relative name should land in the test's own directory. The old working directory is
  // restored before the checks, and so before the temporary directory is removed.
  std::filesystem::current_path(_Temp.path());
  const HRESULT hr = owner.Prepare("prt-saddle", 1, path, exported);
  std::filesystem::current_path(cwd);
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(path, "Product.kvmd");
  EXPECT_TRUE(KvmdFile::Read(TempFile("Product.kvmd")).Loaded);
}

// Ending the owner normally deletes its temporary objects through a reporter. When that cannot be
// allocated, no delete call is made and the distiller stays in the session.
TEST_F(ModelPreparation, WithoutAReporterTemporaryObjectsAreOnlyReleased) {
  std::string path, distiller;
  {
    PreparationOwner owner(Variant::Classic);
    owner.SetUp();
    ASSERT_EQ(owner.Prepare("prt-pedal", 1, path, distiller), S_OK);
    // Arranged last in the scope so that the failure hits the allocation made while the owner
    // ends, not one during set-up or preparation.
    KORLiveObjects::FailNextAllocations(1);  // the reporter
  }
  EXPECT_TRUE(KORPLMTestControls::Recorded().Deletes.empty());
  EXPECT_NE(KORPLMSession::Find(distiller), nullptr);  // still stored, no longer held by the owner
}

}  // namespace
