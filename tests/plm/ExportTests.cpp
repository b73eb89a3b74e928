/*
 * Exports products to .kvmd files in a temporary folder and reads them back to check roots,
 * structure, rotations and mesh sizes. The fixture tests work on the sample bicycle through one
 * helper that turns identifiers into a component list. The placement test opens a small product of
 * its own from inline JSON and parses the written XML directly. The last two tests go through
 * exports that must fail, looking at the returned code, at what is left on disk and at the text
 * the host put in the journal. The session and the journal are reached through static calls, so
 * the tests close or clear what they leave there.
 */
#include <gtest/gtest.h>

#include <LUMPublishCommon/platform/KORPLMExportUIServices.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>

#include <LUMPublishCommon/platform/KORIDstAbstractionGenerator.h>
#include <LUMPublishCommon/platform/KOROmbLifeCycleRootsBag.h>

#include <filesystem>
#include <optional>
#include <pugixml.hpp>

#include "host/frame/window/KORFrmJournal.h"

#include "host/plm/KORPLMSession.h"
#include "tests/plm/KvmdFile.h"
#include "tests/support/SampleProduct.h"
#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/TempDir.h"

namespace {

// Members are built in the order written, so the sample product is opened before the temporary
// folder is made, and the folder goes first at the end. A test that needs the product should check
// the result of the session first, as the first test does.
class Export : public testing::Test {
 protected:
  // Looks the identifiers up in the open session and exports the components as one list, in the
  // order given. The vector keeps a handle on each component until the export has returned. An
  // empty list of identifiers is passed on as an empty component list, which the export is
  // expected to refuse.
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
  // The wheel is listed twice because instances are kept one by one, while the reference they
  // point to is stored once. The eight references are the bicycle, the drivetrain and the six
  // parts checked in the loop below.
  const auto& bicycle = file.References.at("prd-bicycle");
  EXPECT_EQ(bicycle.InstanceTargets, (std::vector<std::string>{"prt-frame", "prt-wheel", "prt-wheel", "prt-saddle",
                                                               "prt-handlebar", "prd-drivetrain"}));
  // An assembly has no triangles of its own, and the reader reports that as -1, not as 0 or as the
  // sum of its parts.
  EXPECT_EQ(bicycle.Triangles, -1);
  EXPECT_EQ(bicycle.Attributes.at("V_description"), "Complete city bicycle, 28 inch wheels");
  for (const char* part : {"prt-frame", "prt-wheel", "prt-saddle", "prt-handlebar", "prt-crank", "prt-pedal"}) {
    const auto& ref = file.References.at(part);
    EXPECT_EQ(ref.Triangles, KORPLMSession::TriangleCount(part)) << part;
    // A triangle takes three indices and a vertex three coordinates. The wheel with its 2 * 96 *
    // 24 = 4608 triangles must therefore come with 13824 index numbers.
    EXPECT_EQ(ref.IndexNumbers, static_cast<std::size_t>(ref.Triangles * 3)) << part;
    EXPECT_EQ(ref.PositionNumbers, static_cast<std::size_t>(ref.Vertices * 3)) << part;
  }
}

TEST_F(Export, OccurrenceExportsItsReferenceAndSeveralComponentsShareAFile) {
  const std::string path = (_Dir.path() / "two.kvmd").string();
  // The first identifier is the path of an occurrence, the second names a reference directly. The
  // file must show the wheel itself as a root, with nothing of the bicycle around it, hence two
  // references in all.
  ASSERT_EQ(ExportIds({"prd-bicycle/inst-front-wheel", "prt-saddle"}, path), S_OK);
  const KvmdFile file = KvmdFile::Read(path);
  EXPECT_EQ(file.Roots, (std::vector<std::string>{"prt-wheel", "prt-saddle"}));
  EXPECT_EQ(file.References.size(), 2u);
}

// A part turned a quarter about X and moved, inside an assembly turned a quarter about Z: the
// instance carries its rotation matrix, and the generated whole mesh has the part in place.
TEST(ExportPlacement, InstancesCarryTheirRotationAndTheWholeMeshIsTurned) {
  TempDir dir;
  std::string message;
  ASSERT_EQ(KORPLMSession::OpenText(R"({"types": [{"name": "Part", "base": "NRXReference"}], "references": [
      {"id": "top", "type": "Part", "instances": [{"id": "u", "reference": "asm", "rotation": [0, 0, 90]}]},
      {"id": "asm", "type": "Part", "instances": [
        {"id": "turned", "reference": "tri", "position": [10, 0, 0], "rotation": [90, 0, 0]},
        {"id": "moved", "reference": "tri", "position": [0, 0, 5]}]},
      {"id": "tri", "type": "Part", "mesh": {"positions": [0, 0, 0, 1, 0, 0, 0, 1, 0], "triangles": [0, 1, 2]}}]})",
                                    dir.str(), message),
            S_OK)
      << message;
  KORIDstAbstractionGenerator* generator = nullptr;
  ASSERT_EQ(KORCreateDstAbstractionGenerator(generator), S_OK);
  KORBaseUnknown_var whole;
  KOROmbLifeCycleRootsBag roots;
  ASSERT_EQ(generator->GenerateAbstraction(KORIPLMComponent_var(KORPLMSession::Find("top")), whole, roots, 0), S_OK);
  // The generated object is held by its own handle, so the generator can go before the mesh is
  // exported.
  generator->Release();
  // Exports one component and parses the result. The document is returned through a pointer
  // because pugixml documents cannot be copied, and the nodes taken from it are valid only while
  // it lives.
  const auto exported = [&](KORBaseUnknown* component, const char* name) {
    KORIPLMComponent_var held(component);
    KORListPtrKORIPLMComponent list;
    list.Append(held);
    const std::string path = (dir.path() / name).string();
    EXPECT_EQ(KORPLMExportUIServices::ExportToKVMDWithXMLMesh(list, KORUnicodeString(std::string_view(path))), S_OK);
    auto doc = std::make_unique<pugi::xml_document>();
    EXPECT_TRUE(doc->load_file(path.c_str()));
    return doc;
  };
  const auto structure = exported(KORPLMSession::Find("top"), "structure.kvmd");
  const auto instance = [&](const char* id) {
    return structure->select_node(("//Instance[@id='" + std::string(id) + "']").c_str()).node();
  };
  // Matrices are written row by row. A quarter about Z sends (x, y, z) to (-y, x, z), which gives
  // the rows 0 -1 0, 1 0 0 and 0 0 1.
  EXPECT_STREQ(instance("u").attribute("rotation").value(), "0 -1 0 1 0 0 0 0 1");
  EXPECT_STREQ(instance("turned").attribute("rotation").value(), "1 0 0 0 0 -1 0 1 0");
  EXPECT_STREQ(instance("turned").attribute("position").value(), "10 0 0");
  EXPECT_FALSE(instance("moved").attribute("rotation"));  // only moved: written as before rotations
  // The second vertex (1, 0, 0) of the turned part stays put in the turn about X, moves to (11, 0,
  // 0) and ends at (0, 11, 0). The same vertex of the moved part goes to (1, 0, 5) and then to (0,
  // 1, 5).
  const auto flat = exported(whole.get(), "whole.kvmd");
  // (x, y, z) of the part: turned about X gives (x, -z, y), moved by (10, 0, 0), then turned about
  // Z gives (-y, x, z) of that.
  EXPECT_STREQ(flat->child("ProductStructure").child("Reference").child("Mesh").child_value("Positions"),
               "0 10 0 0 11 0 0 10 1 0 0 5 0 1 5 -1 0 5");
  KORPLMSession::Close();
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
  // The word written above has four bytes, so any other size would mean that the export wrote
  // through the link.
  EXPECT_EQ(std::filesystem::file_size(victim), 4u);
}

// The module's notice says only that the export failed: the host tells why, and where, in the
// frame's journal. A limit on the file size stands for a full disk (the write fails the same way).
TEST_F(Export, AFileThatCannotBeWrittenIsToldWithItsCauseAndFolder) {
  // Gives the text of the first export error in the journal, or an empty string if there is none.
  // The journal has to be cleared before each attempt, or the message of the earlier one would be
  // found again.
  const auto told = [] {
    for (const auto& entry : KORFrmJournal::Entries())
      if (entry.kind == KORFrmJournal::Kind::Error && entry.subject == "export") return entry.text;
    return std::string();
  };
  KORFrmJournal::Clear();
  EXPECT_EQ(ExportIds({"prt-wheel"}, (_Dir.path() / "missing" / "Product.kvmd").string()), E_FAIL);
  EXPECT_EQ(told(), "the export Product.kvmd could not be written in " + (_Dir.path() / "missing").string() +
                        ": No such file or directory");

  KORFrmJournal::Clear();
  // The limit of 4096 bytes is less than the bicycle needs, so the file opens and the write fails
  // midway. The optional lets the limit end right after the export, before the checks run.
  std::optional<ScopedFileSizeLimit> full(std::in_place, 4096);
  const HRESULT written = ExportIds({"prd-bicycle"}, (_Dir.path() / "Product.kvmd").string());
  full.reset();
  EXPECT_EQ(written, E_FAIL);
  EXPECT_EQ(told(), "the export Product.kvmd could not be written in " + _Dir.str() + ": File too large");
  // The part that was written before the limit struck must not stay behind under the name of the
  // export.
  EXPECT_FALSE(std::filesystem::exists(_Dir.path() / "Product.kvmd"));
  KORFrmJournal::Clear();
}

}  // namespace
