// The host opening CAD and mesh files as a person's product: through the importer process
// (korimport, beside the host library), into the export file the module uploads; damaged files,
// a crashing, looping or lying importer, each told in a sentence.
#include <gtest/gtest.h>

#include <LUMPublishCommon/platform/KORIDstAbstractionGenerator.h>
#include <LUMPublishCommon/platform/KOROmbLifeCycleRootsBag.h>
#include <LUMPublishCommon/platform/KORPLMExportUIServices.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "host/frame/editor/KORFrmAccuracyControls.h"
#include "host/import/KORImportProgressHook.h"
#include "host/plm/KORPLMObjectSummary.h"
#include "host/plm/KORPLMSession.h"
#include "host/system/KORWorkStop.h"
#include "tests/import/PlacedPoints.h"
#include "tests/support/BoundedWait.h"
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

// Six times the volume the exported mesh encloses (positive when it faces out).
double SignedVolume(const pugi::xml_node& mesh) {
  std::vector<float> positions;
  std::vector<std::uint32_t> indices;
  std::istringstream p(mesh.child_value("Positions")), t(mesh.child_value("Triangles"));
  for (float v; p >> v;) positions.push_back(v);
  for (std::uint32_t v; t >> v;) indices.push_back(v);
  return SixTimesVolume(positions, indices);
}

// A closed tetrahedron placed as it is and through a mirror (glTF's scale -1): the simplified
// model's one mesh has both facing out, and the structure keeps the mirror on its instance.
TEST(SessionImport, AMirroredInstanceStillFacesOutInTheWholeMesh) {
  TempDir dir;
  // 10 mm edges; each triangle's corners counter-clockwise seen from outside.
  const float positions[12] = {0, 0, 0, 0.01f, 0, 0, 0, 0.01f, 0, 0, 0, 0.01f};
  const std::uint16_t indices[12] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
  std::string data(reinterpret_cast<const char*>(positions), sizeof positions);
  data.append(reinterpret_cast<const char*>(indices), sizeof indices);
  dir.write("pair.bin", data);
  const std::string gltf = dir.write("pair.gltf", R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],
    "nodes":[{"name":"Pair","children":[1,2]},
             {"name":"Plain","mesh":0},
             {"name":"Mirrored","mesh":0,"translation":[0.05,0,0],"scale":[-1,-1,-1]}],
    "meshes":[{"name":"Tetrahedron","primitives":[{"attributes":{"POSITION":0},"indices":1}]}],
    "accessors":[{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3","min":[0,0,0],"max":[0.01,0.01,0.01]},
                 {"bufferView":1,"componentType":5123,"count":12,"type":"SCALAR"}],
    "bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":48},{"buffer":0,"byteOffset":48,"byteLength":24}],
    "buffers":[{"byteLength":72,"uri":"pair.bin"}]})");
  std::string message;
  ASSERT_EQ(KORPLMSession::OpenFile(gltf, message), S_OK) << message;
  const pugi::xml_document structure = ExportOf("Pair", dir);
  const pugi::xml_node pair = ReferenceNamed(structure, "Pair");
  EXPECT_STREQ(pair.find_child_by_attribute("Instance", "name", "Mirrored").attribute("scale").value(), "-1");
  EXPECT_NEAR(SignedVolume(ReferenceNamed(structure, "Tetrahedron").child("Mesh")), 1000, 1e-2);

  const auto ids = KORPLMSession::FindByName("Pair");
  ASSERT_FALSE(ids.empty());
  KORIDstAbstractionGenerator* generator = nullptr;
  ASSERT_EQ(KORCreateDstAbstractionGenerator(generator), S_OK);
  KORBaseUnknown_var whole;
  KOROmbLifeCycleRootsBag roots;
  ASSERT_EQ(generator->GenerateAbstraction(KORIPLMComponent_var(KORPLMSession::Find(ids.front())), whole, roots, 0), S_OK);
  generator->Release();
  KORIPLMComponent_var held(whole.get());
  KORListPtrKORIPLMComponent list;
  list.Append(held);
  const std::string path = (dir.path() / "whole.kvmd").string();
  ASSERT_EQ(KORPLMExportUIServices::ExportToKVMDWithXMLMesh(list, KORUnicodeString(std::string_view(path))), S_OK);
  pugi::xml_document flat;
  ASSERT_TRUE(flat.load_file(path.c_str()));
  const pugi::xml_node mesh = flat.child("ProductStructure").child("Reference").child("Mesh");
  EXPECT_STREQ(mesh.attribute("triangles").value(), "8");
  EXPECT_NEAR(SignedVolume(mesh), 2000, 2e-2) << "each tetrahedron encloses 1000/6 mm3, facing out";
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
  // The B-rep reader may loop on a cut file (it does in the sanitizers' build): it then makes no
  // progress, and the host ends it after the stall time of such a small file.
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

// An importer that crashes, loops, stalls or answers nonsense takes the host nowhere; one that
// keeps moving is given the time it needs.
TEST(SessionImport, AnImporterThatCrashesLoopsStallsOrLiesIsStopped) {
  TempDir dir;
  struct Case {
    std::string name, script, words;
    const char* deadline = "600";
    const char* stall = "600";
  } cases[] = {
      {"crash", "kill -SEGV $$", "the STEP reader crashed on this file (signal 11)"},
      {"loop", "while :; do echo 'read 0.5000 10' >&3; sleep 0.1; done",
       "reading the STEP file took longer than 1 s and was stopped", "1"},
      {"stall", "echo 'read 0.5000 10' >&3; exec sleep 30",
       "reading the STEP file made no progress for 1 s while reading the file, so it was stopped", "600", "1"},
      {"stall in a later phase", "echo 'read 1.0000 10' >&3; echo 'mesh 0.2000 10' >&3; exec sleep 30",
       "made no progress for 1 s while meshing the B-rep", "600", "1"},
      {"steps longer than the stall time",
       "for i in 1 2 3 4 5 6 7 8 9; do echo \"read 0.$i 1$i\" >&3; sleep 0.2; done; "
       "echo 'korimport: error: the steps went on' >&2; exit 1",
       "the steps went on", "600", "1"},
      {"lie", "printf 'KORIMPORT-DRAFT\\n\\001\\000\\000\\000garbage'", "the importer's answer was broken"},
      {"refusal", "echo 'korimport: error: it is not what it says' >&2; exit 1", "it is not what it says"},
      {"silence", "exit 3", "the STEP reader stopped on this file (exit status 3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string importer = dir.write("importer.sh", "#!/bin/sh\n" + c.script + "\n");
    std::filesystem::permissions(importer, std::filesystem::perms::owner_all);
    ScopedEnv program("KOR_IMPORTER", importer);
    ScopedEnv deadline("KOR_IMPORT_TIMEOUT", c.deadline);
    ScopedEnv stall("KOR_IMPORT_STALL_TIMEOUT", c.stall);
    const auto start = std::chrono::steady_clock::now();
    std::string message;
    EXPECT_LT(KORPLMSession::OpenFile(kModels + "bracket.step", message), 0);
    EXPECT_NE(message.find(c.words), std::string::npos) << message;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "the importer was not stopped";
  }
}

// The frame hears of every step forward, in order, and can stop the import.
TEST(SessionImport, TheFrameFollowsTheImportAndCanStopIt) {
  TempDir dir;
  const std::string importer =
      dir.write("importer.sh", "#!/bin/sh\necho 'read 0.2500 100' >&3; sleep 0.1; echo 'translate 0.5000 2000' >&3; "
                               "sleep 0.1; echo 'mesh 0.1000 2000' >&3; exec sleep 30\n");
  std::filesystem::permissions(importer, std::filesystem::perms::owner_all);
  ScopedEnv program("KOR_IMPORTER", importer);
  std::vector<KORImportProgressReport> reports;
  KORImportProgressHook::SetHook([&](const KORImportProgressReport& report) {
    reports.push_back(report);
    return report.Status.Phase != KORImportPhase::Meshing;
  });
  std::string message;
  EXPECT_LT(KORPLMSession::OpenFile(kModels + "bracket.step", message), 0);
  KORImportProgressHook::SetHook({});
  EXPECT_NE(message.find("reading the STEP file was stopped"), std::string::npos) << message;
  ASSERT_GE(reports.size(), 4u);
  EXPECT_EQ(reports.front().File, "bracket.step");
  EXPECT_EQ(std::string(reports.front().Kind), "STEP");
  EXPECT_EQ(reports.front().FileBytes, std::filesystem::file_size(kModels + "bracket.step"));
  std::vector<KORImportStatus> steps;
  for (const auto& report : reports)
    if (steps.empty() || !(steps.back() == report.Status)) steps.push_back(report.Status);
  const std::vector<KORImportStatus> expected{{KORImportPhase::Reading, 0, 0},
                                              {KORImportPhase::Reading, 0.25, 100},
                                              {KORImportPhase::Translating, 0.5, 2000},
                                              {KORImportPhase::Meshing, 0.1, 2000}};
  EXPECT_EQ(steps, expected);

}

// An importer whose host has gone ends by itself: nobody waits for its product. This one would
// wait for ever for a writer to its input.
TEST(SessionImport, AnImporterWithoutItsHostEnds) {
  TempDir dir;
  const std::string input = (dir.path() / "waits.step").string();
  ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0);
  int progress[2];
  ASSERT_EQ(::pipe(progress), 0);
  const std::string program = KORIMPORT_PROGRAM;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(progress[0]);  // the host's end is the host's alone
    ::dup2(progress[1], 3);
    const int nowhere = ::open("/dev/null", O_WRONLY);
    ::dup2(nowhere, STDOUT_FILENO);
    ::execl(program.c_str(), program.c_str(), input.c_str(), "--format", "step", "--progress-fd", "3", nullptr);
    ::_exit(127);
  }
  ::close(progress[1]);
  char first = 0;
  EXPECT_EQ(::read(progress[0], &first, 1), 1) << "the importer reported nothing";
  ::close(progress[0]);  // the host goes away
  int status = 0;
  const testing::AssertionResult ended = WaitUntil(
      "the importer's end", [&] { return ::waitpid(child, &status, WNOHANG) == child; }, std::chrono::seconds(20));
  if (!ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  EXPECT_TRUE(ended);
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
