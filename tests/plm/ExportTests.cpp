#include <gtest/gtest.h>

#include <LUMPublishCommon/platform/KORPLMExportUIServices.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>

#include <filesystem>

#include "host/plm/KORPLMSession.h"
#include "tests/plm/KvmdFile.h"
#include "tests/support/SampleProduct.h"
#include "tests/support/TempDir.h"

namespace {

class Export : public testing::Test {
 protected:
  HRESULT ExportIds(std::initializer_list<const char*> ids, const std::string& path) {
    std::vector<KORIPLMComponent_var> held;
    KORListPtrKORIPLMComponent list;
    for (const char* id : ids) {
      held.emplace_back(KORPLMSession::Find(id));
      list.Append(held.back());
    }
    return KORPLMExportUIServices::ExportToKVMDWithXMLMesh(list, KORUnicodeString(std::string_view(path)));
  }
  KORPLMSessionScope _Session{SampleProductPath()};
  TempDir _Dir;
};

TEST_F(Export, AssemblyReadsBackWithStructureAndMeshes) {
  ASSERT_EQ(_Session.Result(), S_OK);
  const std::string path = (_Dir.path() / "Product.kvmd").string();
  ASSERT_EQ(ExportIds({"prd-bicycle"}, path), S_OK);
  const KvmdFile file = KvmdFile::Read(path);
  ASSERT_TRUE(file.Loaded);
  EXPECT_EQ(file.Roots, std::vector<std::string>{"prd-bicycle"});
  // Every reference of the tree once, the shared wheel and pedal included.
  EXPECT_EQ(file.References.size(), 8u);
  const auto& bicycle = file.References.at("prd-bicycle");
  EXPECT_EQ(bicycle.InstanceTargets, (std::vector<std::string>{"prt-frame", "prt-wheel", "prt-wheel", "prt-saddle",
                                                               "prt-handlebar", "prd-drivetrain"}));
  EXPECT_EQ(bicycle.Triangles, -1);
  EXPECT_EQ(bicycle.Attributes.at("V_description"), "Complete city bicycle, 28 inch wheels");
  for (const char* part : {"prt-frame", "prt-wheel", "prt-saddle", "prt-handlebar", "prt-crank", "prt-pedal"}) {
    const auto& ref = file.References.at(part);
    EXPECT_EQ(ref.Triangles, KORPLMSession::TriangleCount(part)) << part;
    EXPECT_EQ(ref.IndexNumbers, static_cast<std::size_t>(ref.Triangles * 3)) << part;
    EXPECT_EQ(ref.PositionNumbers, static_cast<std::size_t>(ref.Vertices * 3)) << part;
  }
}

TEST_F(Export, OccurrenceExportsItsReferenceAndSeveralComponentsShareAFile) {
  const std::string path = (_Dir.path() / "two.kvmd").string();
  ASSERT_EQ(ExportIds({"prd-bicycle/inst-front-wheel", "prt-saddle"}, path), S_OK);
  const KvmdFile file = KvmdFile::Read(path);
  EXPECT_EQ(file.Roots, (std::vector<std::string>{"prt-wheel", "prt-saddle"}));
  EXPECT_EQ(file.References.size(), 2u);
}

TEST_F(Export, RefusesWhatIsNoProductAndPathsItCannotWrite) {
  EXPECT_EQ(ExportIds({"doc-manual"}, (_Dir.path() / "doc.kvmd").string()), E_INVALIDARG);
  EXPECT_FALSE(std::filesystem::exists(_Dir.path() / "doc.kvmd"));
  EXPECT_EQ(ExportIds({}, (_Dir.path() / "none.kvmd").string()), E_INVALIDARG);
  EXPECT_EQ(ExportIds({"prt-wheel"}, (_Dir.path() / "missing-dir" / "x.kvmd").string()), E_FAIL);
  // A planted link is not followed into a file we did not create.
  const auto victim = _Dir.path() / "victim.txt";
  _Dir.write("victim.txt", "keep");
  std::filesystem::create_symlink(victim, _Dir.path() / "link.kvmd");
  EXPECT_EQ(ExportIds({"prt-wheel"}, (_Dir.path() / "link.kvmd").string()), E_FAIL);
  EXPECT_EQ(std::filesystem::file_size(victim), 4u);
}

}  // namespace
