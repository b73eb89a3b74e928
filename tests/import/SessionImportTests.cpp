// The host opening CAD and mesh files as a person's product: through the importer process
// (korimport, beside the host library), into the export file the module uploads; damaged files,
// a crashing, looping or lying importer, each told in a sentence.
#include <gtest/gtest.h>

#include <LUMPublishCommon/platform/KORPLMExportUIServices.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "host/frame/editor/KORFrmAccuracyControls.h"
#include "host/plm/KORPLMObjectSummary.h"
#include "host/plm/KORPLMSession.h"
#include "host/system/KORWorkStop.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace {

const std::string kModels = std::string(LUM_SOURCE_DIR) + "/resources/models/";

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

// Exports the object of that display name as the share command does and reads the file back.
pugi::xml_document ExportOf(const std::string& name, const TempDir& dir) {
  pugi::xml_document doc;
  const auto ids = KORPLMSession::FindByName(name);
  if (ids.empty()) {
    ADD_FAILURE() << "nothing named " << name;
    return doc;
  }
  KORIPLMComponent_var component(KORPLMSession::Find(ids.front()));
  KORListPtrKORIPLMComponent list;
  list.Append(component);
  const std::string path = (dir.path() / "Product.kvmd").string();
  EXPECT_EQ(KORPLMExportUIServices::ExportToKVMDWithXMLMesh(list, KORUnicodeString(std::string_view(path))), S_OK);
  EXPECT_TRUE(doc.load_file(path.c_str()));
  return doc;
}

pugi::xml_node ReferenceNamed(const pugi::xml_document& doc, const std::string& name) {
  return doc.child("ProductStructure").find_child_by_attribute("Reference", "name", name.c_str());
}

TEST(SessionImport, AStepAssemblyExportsWithSharedPartsAndWholePlacements) {
  TempDir dir;
  std::string message;
  ASSERT_EQ(KORPLMSession::OpenFile(kModels + "bracket.step", message), S_OK) << message;
  EXPECT_EQ(KORPLMSession::SourceFacts().format, "STEP AP214");
  const pugi::xml_document doc = ExportOf("Hinged bracket", dir);
  const pugi::xml_node root = doc.child("ProductStructure");
  EXPECT_EQ(std::distance(root.children("Reference").begin(), root.children("Reference").end()), 7);
  // The bolt once, placed four times by the bracket.
  const pugi::xml_node bolt = ReferenceNamed(doc, "Bolt M8\xC3\x97" "30");
  ASSERT_TRUE(bolt);
  EXPECT_EQ(std::string(bolt.attribute("type").value()), "Part");
  EXPECT_TRUE(bolt.child("Mesh"));
  const pugi::xml_node bracket = ReferenceNamed(doc, "Hinged bracket");
  EXPECT_EQ(std::string(bracket.attribute("type").value()), "Product");
  int bolts = 0;
  for (pugi::xml_node instance : bracket.children("Instance"))
    bolts += std::string(instance.attribute("reference").value()) == bolt.attribute("id").value();
  EXPECT_EQ(bolts, 4);
  // The arm's 30 degrees as its matrix; the half-turned hinge exact; the plate only moved (none).
  const pugi::xml_node arm = bracket.find_child_by_attribute("Instance", "name", "Arm.1");
  EXPECT_EQ(std::string(arm.attribute("rotation").value()), "0.8660254 0 -0.5 0 1 0 0.5 0 0.8660254");
  EXPECT_EQ(std::string(arm.attribute("position").value()), "30 -3 26");
  const pugi::xml_node hinge = bracket.find_child_by_attribute("Instance", "name", "Right hinge");
  EXPECT_EQ(std::string(hinge.attribute("rotation").value()), "-1 0 0 0 -1 0 0 0 1");
  const pugi::xml_node plate = bracket.find_child_by_attribute("Instance", "name", "Base plate \xC3\x98" "120.1");
  EXPECT_TRUE(plate.attribute("position"));
  EXPECT_FALSE(plate.attribute("rotation"));
  EXPECT_FALSE(plate.attribute("scale"));
  KORPLMSession::Close();
}

// The tree korhost objects shows, and the tessellation at the frame's accuracy.
TEST(SessionImport, TheTreeHasEveryInstanceAndTheAccuracyMeshesTheModel) {
  std::string message;
  long long coarse = 0, fine = 0;
  for (const float accuracy : {1.0f, 0.02f}) {
    KORFrmSetFixedAccuracy(accuracy);
    ASSERT_EQ(KORPLMSession::OpenFile(kModels + "bracket.step", message), S_OK) << message;
    std::size_t more = 0;
    const auto tree = KORPLMProductTree(100, more);
    EXPECT_EQ(more, 0u);
    ASSERT_EQ(tree.size(), 13u);  // the bracket, its 8 instances, the two hinges' 2 each
    EXPECT_EQ(tree[0].name, "Hinged bracket");
    EXPECT_EQ(tree[6].name, "Left hinge");
    EXPECT_EQ(tree[7].depth, 2);
    EXPECT_EQ(tree[7].reference, "Hinge block");
    (accuracy > 0.5f ? coarse : fine) = tree[0].triangles;
    KORPLMSession::Close();
  }
  KORFrmSetFixedAccuracy(0);
  EXPECT_GT(fine, coarse + coarse / 5);
}

// What a person gets for a file that is cut short, damaged or not of its kind: one sentence,
// the session closed, in time. The importer runs under the sanitizers too.
TEST(SessionImport, DamagedFilesAreSentences) {
  TempDir dir;
  const std::string step = Bytes(kModels + "bracket.step"), glb = Bytes(kModels + "bracket.glb"),
                    stl = Bytes(kModels + "bracket.stl"), ply = Bytes(kModels + "bracket.ply"),
                    obj = Bytes(kModels + "bracket.obj"), brep = Bytes(kModels + "bracket.brep"),
                    threeMf = Bytes(kModels + "bracket.3mf"), iges = Bytes(kModels + "base-plate.igs"),
                    gltf = Bytes(kModels + "bracket.gltf");
  struct Case {
    std::string name, bytes, words;
  } cases[] = {
      {"cut.step", step.substr(0, step.size() / 2), "STEP"},
      {"header-only.step", step.substr(0, step.find("DATA;")), "STEP"},
      {"garbage.step", "ISO-10303-21;\nHEADER;\x01\x02 nonsense (((((\n", "STEP"},
      {"cut.igs", iges.substr(0, iges.size() / 3), "IGES"},
      {"cut.brep", brep.substr(0, brep.size() / 2), "B-rep"},
      {"cut.glb", glb.substr(0, glb.size() / 2), "glTF"},
      {"bad-json.glb", glb.substr(0, 20) + std::string(200, '{'), "glTF"},
      {"cut.stl", stl.substr(0, stl.size() - 7), "STL"},
      {"empty.stl", std::string(80, ' ') + std::string(4, '\0'), "STL"},
      {"cut.ply", ply.substr(0, ply.size() / 2), "PLY"},
      {"cut.3mf", threeMf.substr(0, threeMf.size() / 2), "3MF"},
      {"nothing.obj", "# no vertex at all\nv 0 0 0\nf 7 8 9\n", "OBJ"},
      {"escape.gltf", gltf.substr(0, gltf.find("bracket.bin")) + "../../../etc/passwd" +
                          gltf.substr(gltf.find("bracket.bin") + 11),
       "climbs out of the model's folder"},
      {"absolute.gltf", gltf.substr(0, gltf.find("bracket.bin")) + "/etc/passwd" + gltf.substr(gltf.find("bracket.bin") + 11),
       "is not a name relative to the model"},
      {"scheme.gltf", gltf.substr(0, gltf.find("bracket.bin")) + "file:///etc/passwd" +
                          gltf.substr(gltf.find("bracket.bin") + 11),
       "names another place than a file beside the model"},
      {"unknown.dat", "just some text\n", "none of the kinds of file the host opens"},
  };
  // The B-rep reader may loop on a cut file (it does in the sanitizers' build): the importer's
  // deadline then ends it, and the sentence says so.
  ScopedEnv deadline("KOR_IMPORT_TIMEOUT", "20");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = std::chrono::steady_clock::now();
    std::string message;
    EXPECT_LT(KORPLMSession::OpenFile(dir.write(c.name, c.bytes), message), 0);
    EXPECT_FALSE(KORPLMSession::IsOpen());
    EXPECT_NE(message.find(c.words), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60)) << "reading " << c.name << " did not end in time";
  }
  (void)obj;
}

// An importer that crashes, loops or answers nonsense takes the host nowhere.
TEST(SessionImport, AnImporterThatCrashesLoopsOrLiesIsStopped) {
  TempDir dir;
  struct Case {
    std::string name, script, words;
  } cases[] = {
      {"crash", "kill -SEGV $$", "the STEP reader crashed on this file (signal 11)"},
      {"loop", "exec sleep 30", "reading the STEP file took longer than 1 s and was stopped"},
      {"lie", "printf 'KORIMPORT-DRAFT\\n\\001\\000\\000\\000garbage'", "the importer's answer was broken"},
      {"refusal", "echo 'korimport: error: it is not what it says' >&2; exit 1", "it is not what it says"},
      {"silence", "exit 3", "the STEP reader stopped on this file (exit status 3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string importer = dir.write(c.name + ".sh", "#!/bin/sh\n" + c.script + "\n");
    std::filesystem::permissions(importer, std::filesystem::perms::owner_all);
    ScopedEnv program("KOR_IMPORTER", importer);
    ScopedEnv deadline("KOR_IMPORT_TIMEOUT", "1");
    const auto start = std::chrono::steady_clock::now();
    std::string message;
    EXPECT_LT(KORPLMSession::OpenFile(kModels + "bracket.step", message), 0);
    EXPECT_NE(message.find(c.words), std::string::npos) << message;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "the importer was not stopped";
  }
}

// Ctrl-C while a file is imported: the importer is ended at once, not at its deadline.
TEST(SessionImport, AnImportEndsAtTheHostsStop) {
  TempDir dir;
  const std::string importer = dir.write("slow.sh", "#!/bin/sh\nexec sleep 30\n");
  std::filesystem::permissions(importer, std::filesystem::perms::owner_all);
  ScopedEnv program("KOR_IMPORTER", importer);
  ScopedEnv deadline("KOR_IMPORT_TIMEOUT", "20");
  std::atomic<int> looks{0};
  KORWorkStop::Set([&] { return ++looks > 3; });  // asked for once the importer runs
  std::string message;
  EXPECT_EQ(KORPLMSession::OpenFile(kModels + "bracket.step", message), E_ABORT) << message;
  KORWorkStop::Set({});
  EXPECT_EQ(message, "reading the STEP file was stopped");
  EXPECT_FALSE(KORPLMSession::IsOpen());
}

}  // namespace
