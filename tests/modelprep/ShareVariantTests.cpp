/*
 * Prepares sample products in child processes and judges each run by the single line of text it
 * returns. A ChildBody ties a name to a function, and a test passes that name to RunInChild with
 * the mode in the environment, so the names must match. The function opens the product, clears the
 * recorded controls, runs a PreparationOwner and packs ratio, counts and triangles into the line.
 * The tests then compare its start exactly and bound its triangle number.
 */
#include <gtest/gtest.h>

#include "host/plm/KORPLMTestControls.h"
#include "tests/modelprep/PreparationOwner.h"
#include "tests/plm/KvmdFile.h"
#include "tests/support/SampleProduct.h"
#include "tests/support/ChildBody.h"
#include "tests/support/TempDir.h"

namespace {

// The share variant reads the simplification mode once per process: each mode runs fresh.
std::string PrepareBicycle(KORLUMPreparationVariant variant) {
  TempDir temp;
  ::setenv("KORTemp", temp.str().c_str(), 1);
  KORPLMSessionScope session(SampleProductPath());
  KORPLMTestControls::Reset();
  std::string out;
  {
    PreparationOwner owner(variant);
    owner.SetUp();
    std::string path, exported;
    if (owner.Prepare("prd-bicycle", 1, path, exported) < 0) return "export failed";
    const auto& records = KORPLMTestControls::Recorded();
    const KvmdFile file = KvmdFile::Read(path);
    const auto ref = file.References.find(exported);
    out = "ratio=" + (records.RatioSteps.empty() ? std::string("none") : std::to_string(records.RatioSteps[0].Ratio)) +
          " saved=" + std::to_string(records.Saves.size()) +
          " listed=" + std::to_string(owner.Preparation.TemporaryObjects().Size()) +
          " unlocker=" + std::to_string(records.Generations.empty() ? -1 : records.Generations[0].UnlockerHeld) +
          " triangles=" + std::to_string(ref == file.References.end() ? -1 : ref->second.Triangles);
  }
  out += " deletes=" + std::to_string(KORPLMTestControls::Recorded().Deletes.size());
  return out;
}

ChildBody shareBody("ShareBicycle", [] { return PrepareBicycle(KORLUMPreparationVariant::Share); });
ChildBody classicBody("ClassicBicycle", [] { return PrepareBicycle(KORLUMPreparationVariant::Classic); });

// Triangles of the whole bicycle: frame, two wheels, saddle, handlebar, crank, two pedals.
constexpr long long Bicycle = 2016 + 2 * 4608 + 2208 + 576 + 320 + 2 * 432;

// Returns -2 when the text has no such field, as with "export failed", and -1 when the exported id
// was not in the file. The 10 skips "triangles=", and stoll stops at the space before the next
// field.
long long Triangles(const std::string& out) {
  const auto at = out.find("triangles=");
  return at == std::string::npos ? -2 : std::stoll(out.substr(at + 10));
}

TEST(ShareVariant, RatioStepFollowsTheMode) {
  struct Case {
    const char* mode;
    const char* ratio;
    double expected;
  } cases[] = {{"0", "none", 1.0}, {"1", "0.100000", 0.1}, {"2", "0.500000", 0.5}, {"3", "0.750000", 0.75}};
  for (const Case& c : cases) {
    const std::string out = RunInChild("ShareBicycle", {{"PUBLISH_TO_QOLO_COMPRESSION", c.mode}});
    // rfind with position 0 tests only the start. The closing space makes the unlocker value match
    // whole.
    EXPECT_EQ(out.rfind(std::string("ratio=") + c.ratio + " saved=1 listed=1 unlocker=0 ", 0), 0u) << c.mode << ": " << out;
    const long long triangles = Triangles(out);
    // Bicycle is 15200, so mode 2 must give between 6840 and 7601 triangles: at most one above the
    // target and at most a tenth below it.
    EXPECT_LE(triangles, static_cast<long long>(Bicycle * c.expected) + 1) << c.mode;
    EXPECT_GE(triangles, static_cast<long long>(Bicycle * c.expected * 0.9)) << c.mode;
    EXPECT_NE(out.find("deletes=1"), std::string::npos) << out;
  }
}

TEST(ShareVariant, ClassicUsesHalfWhateverTheMode) {
  const std::string out = RunInChild("ClassicBicycle", {{"PUBLISH_TO_QOLO_COMPRESSION", "1"}});
  EXPECT_EQ(out.rfind("ratio=0.500000 saved=1 listed=1 unlocker=1 ", 0), 0u) << out;
}

ChildBody distillerBody("ShareDistiller", [] {
  TempDir temp;
  ::setenv("KORTemp", temp.str().c_str(), 1);
  KORPLMSessionScope session(SampleProductPath());
  KORPLMTestControls::Reset();
  PreparationOwner classic(KORLUMPreparationVariant::Classic);
  classic.SetUp();
  std::string path, stored, exported;
  classic.Prepare("prt-wheel", 1, path, stored);
  PreparationOwner share(KORLUMPreparationVariant::Share);
  share.SetUp();
  // Taken after the classic run, so only generations caused by the share run count as the
  // difference.
  const std::size_t generations = KORPLMTestControls::Recorded().Generations.size();
  share.Prepare(stored, 1, path, exported);
  return std::string(exported == stored ? "same" : "other") + " generations+" +
         std::to_string(KORPLMTestControls::Recorded().Generations.size() - generations) +
         " listed=" + std::to_string(share.Preparation.TemporaryObjects().Size());
});

TEST(ShareVariant, DistillerIsExportedUnsimplified) {
  EXPECT_EQ(RunInChild("ShareDistiller", {{"PUBLISH_TO_QOLO_COMPRESSION", "2"}}), "same generations+0 listed=0");
}

}  // namespace
