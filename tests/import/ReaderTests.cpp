// The readers on the sample models of resources/models/ (one bracket assembly in every format),
// in this process: what each brings, and where it puts every point against the CAD kernel's own
// reading of the same file.
#include <gtest/gtest.h>

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Interface_Static.hxx>
#include <Poly_Triangulation.hxx>
#include <RWGltf_CafReader.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <STEPControl_Writer.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>

#include <minizip/zip.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>

#include "host/import/readers/KORImportReader.h"
#include "tests/import/PlacedPoints.h"
#include "tests/support/TempDir.h"

namespace {

const std::string kModels = std::string(LUM_SOURCE_DIR) + "/resources/models/";

KORImportedProduct Read(const std::string& file, KORImportFormat format) {
  KORImportedProduct product;
  std::string problem;
  EXPECT_TRUE(KORImportRead(file, format, {}, product, problem)) << file << ": " << problem;
  return product;
}

const KORPLMDraftReference* Named(const KORPLMProductDraft& draft, const std::string& name) {
  for (const auto& reference : draft.References)
    if (reference.Name == name) return &reference;
  return nullptr;
}

std::size_t InstancesOf(const KORPLMProductDraft& draft, const std::string& name) {
  std::size_t n = 0;
  for (const auto& instance : draft.Instances) n += draft.References[instance.Reference].Name == name;
  return n;
}

// The kernel's reading: the whole located shape of each root, its faces' triangles placed as the
// kernel places them.
PlacedPoints KernelPoints(const Handle(TDocStd_Document) & document) {
  TDF_LabelSequence roots;
  XCAFDoc_DocumentTool::ShapeTool(document->Main())->GetFreeShapes(roots);
  PlacedPoints out;
  for (TDF_LabelSequence::Iterator root(roots); root.More(); root.Next())
    for (TopExp_Explorer e(XCAFDoc_ShapeTool::GetShape(root.Value()), TopAbs_FACE); e.More(); e.Next()) {
      TopLoc_Location where;
      const Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(TopoDS::Face(e.Current()), where);
      if (mesh.IsNull()) continue;
      for (int i = 1; i <= mesh->NbNodes(); ++i) {
        const gp_Pnt p = mesh->Node(i).Transformed(where.Transformation());
        out.Add(p.X(), p.Y(), p.Z());
      }
    }
  out.Finish();
  return out;
}

Handle(TDocStd_Document) NewDocument() {
  Handle(TDocStd_Document) document;
  XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);
  return document;
}

void ExpectSamePoints(const PlacedPoints& ours, const PlacedPoints& kernel, double tolerance) {
  ASSERT_EQ(ours.Points.size(), kernel.Points.size());
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(ours.Mean[i], kernel.Mean[i], tolerance) << "axis " << i;
    EXPECT_NEAR(ours.Low[i], kernel.Low[i], tolerance) << "axis " << i;
    EXPECT_NEAR(ours.High[i], kernel.High[i], tolerance) << "axis " << i;
  }
}

TEST(ImportReaders, EveryFormatBringsWhatItHolds) {
  struct Case {
    std::string file;
    KORImportFormat format;
    std::string format_name, root;
    std::size_t references, instances;
    std::string shared;  // a part placed several times, as one reference
    std::size_t sharedInstances;
  } cases[] = {
      // The assembly: a base plate, one bolt four times, a hinge sub-assembly twice, a turned arm.
      {"bracket.step", KORImportFormat::Step, "STEP AP214", "Hinged bracket", 7, 10, "Bolt M8×30", 4},
      {"bracket.brep", KORImportFormat::BRep, "B-rep", "bracket.brep", 7, 10, "bracket.brep part 3", 4},
      // The node tree of the glTF writer, which writes a mesh for every node (sharing: below).
      {"bracket.glb", KORImportFormat::Glb, "glTF 2.0 (binary)", "Hinged bracket", 13, 12, "", 0},
      {"bracket.gltf", KORImportFormat::Gltf, "glTF 2.0", "Hinged bracket", 13, 12, "", 0},
      // A mesh with groups: a part per group, nothing shared (OBJ has no instances).
      {"bracket.obj", KORImportFormat::Obj, "OBJ", "bracket.obj", 8, 7, "Hinged bracket/Arm", 1},
      // Parts alone.
      {"base-plate.igs", KORImportFormat::Iges, "IGES", "Base plate 120x80", 1, 0, "", 0},
      {"bracket.stl", KORImportFormat::Stl, "STL", "bracket.stl", 1, 0, "", 0},
      {"bracket-ascii.stl", KORImportFormat::Stl, "STL", "bracket-ascii.stl", 1, 0, "", 0},
      {"bracket.ply", KORImportFormat::Ply, "PLY", "bracket.ply", 1, 0, "", 0},
      {"bracket.3mf", KORImportFormat::ThreeMf, "3MF", "bracket.3mf", 1, 0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const KORImportedProduct product = Read(kModels + c.file, c.format);
    const KORPLMProductDraft& draft = product.Draft;
    EXPECT_EQ(product.Format, c.format_name);
    EXPECT_EQ(draft.References.size(), c.references);
    EXPECT_EQ(draft.Instances.size(), c.instances);
    std::vector<bool> used(draft.References.size(), false);
    for (const auto& instance : draft.Instances) used[instance.Reference] = true;
    std::vector<std::string> roots;
    for (std::size_t r = 0; r < draft.References.size(); ++r)
      if (!used[r]) roots.push_back(draft.References[r].Name);
    EXPECT_EQ(roots, std::vector<std::string>{c.root});
    if (!c.shared.empty()) {
      ASSERT_NE(Named(draft, c.shared), nullptr);
      EXPECT_EQ(InstancesOf(draft, c.shared), c.sharedInstances);
    }
    for (std::size_t r = 0; r < draft.References.size(); ++r) {
      const KORPLMDraftReference& reference = draft.References[r];
      EXPECT_FALSE(reference.Name.empty());
      const bool parent = std::any_of(draft.Instances.begin(), draft.Instances.end(), [&](const auto& i) { return i.Parent == r; });
      EXPECT_EQ(reference.Type, parent ? KORImportTypes::Assembly : KORImportTypes::Part) << reference.Name;
      if (reference.Mesh) {
        EXPECT_GT(reference.Mesh->TriangleCount(), 0u);
      }
    }
  }
}

// Every file holds the same bracket: wherever it comes from (millimetres with Z up, glTF's metres
// with Y up, meshed by us or already triangles), it spans the same box.
TEST(ImportReaders, EveryFormatPutsTheBracketInTheSamePlace) {
  const PlacedPoints step = PlacedPoints::Of(Read(kModels + "bracket.step", KORImportFormat::Step).Draft);
  // The plate spans 120 x 80 from z 0; the arm's round end, 78 mm out from the right hinge and
  // turned 30 degrees, reaches past it.
  EXPECT_NEAR(step.Low[0], -60, 0.01);
  EXPECT_NEAR(step.High[0], 30 + 78 * std::cos(M_PI / 6), 0.01);
  EXPECT_NEAR(step.Low[1], -40, 0.01);
  EXPECT_NEAR(step.Low[2], -20, 0.01);  // the bolts' shanks below the plate
  const std::pair<const char*, KORImportFormat> others[] = {
      {"bracket.brep", KORImportFormat::BRep}, {"bracket.glb", KORImportFormat::Glb},   {"bracket.gltf", KORImportFormat::Gltf},
      {"bracket.obj", KORImportFormat::Obj},   {"bracket.stl", KORImportFormat::Stl},   {"bracket-ascii.stl", KORImportFormat::Stl},
      {"bracket.ply", KORImportFormat::Ply},   {"bracket.3mf", KORImportFormat::ThreeMf}};
  for (const auto& [file, format] : others) {
    SCOPED_TRACE(file);
    const PlacedPoints points = PlacedPoints::Of(Read(kModels + file, format).Draft);
    // The mesh files were tessellated at 0.5 mm.
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(points.Low[i], step.Low[i], 0.5) << "axis " << i;
      EXPECT_NEAR(points.High[i], step.High[i], 0.5) << "axis " << i;
    }
  }
}

TEST(ImportReaders, PlacementsAreTheKernelsOwn) {
  {
    SCOPED_TRACE("STEP");
    const KORImportedProduct product = Read(kModels + "bracket.step", KORImportFormat::Step);
    Handle(TDocStd_Document) document = NewDocument();
    STEPCAFControl_Reader reader;
    ASSERT_EQ(reader.ReadFile((kModels + "bracket.step").c_str()), IFSelect_RetDone);
    ASSERT_TRUE(reader.Transfer(document));
    TDF_LabelSequence roots;
    XCAFDoc_DocumentTool::ShapeTool(document->Main())->GetFreeShapes(roots);
    BRepMesh_IncrementalMesh(XCAFDoc_ShapeTool::GetShape(roots.First()), 0.1, false, 0.35, true);
    ExpectSamePoints(PlacedPoints::Of(product.Draft), KernelPoints(document), 1e-3);
  }
  {
    SCOPED_TRACE("glTF");
    const KORImportedProduct product = Read(kModels + "bracket.glb", KORImportFormat::Glb);
    Handle(TDocStd_Document) document = NewDocument();
    RWGltf_CafReader reader;
    reader.SetDocument(document);
    reader.SetSystemLengthUnit(0.001);
    reader.SetSystemCoordinateSystem(RWMesh_CoordinateSystem_Zup);
    ASSERT_TRUE(reader.Perform((kModels + "bracket.glb").c_str(), Message_ProgressRange()));
    ExpectSamePoints(PlacedPoints::Of(product.Draft), KernelPoints(document), 1e-3);
  }
}

TEST(ImportReaders, ATurnedInstanceKeepsItsWholeRotation) {
  const KORPLMProductDraft draft = Read(kModels + "bracket.step", KORImportFormat::Step).Draft;
  std::map<std::string, const KORPLMPlacement*> placements;
  for (const auto& instance : draft.Instances) placements[instance.Name] = &instance.Placement;
  // The arm is turned 30 degrees down about Y: neither a quarter turn nor an identity.
  ASSERT_TRUE(placements.count("Arm.1"));
  const KORPLMPlacement& arm = *placements["Arm.1"];
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  const double expected[9] = {c, 0, -s, 0, 1, 0, s, 0, c};
  for (std::size_t i = 0; i < 9; ++i) EXPECT_NEAR(arm.Rotation[i], expected[i], 1e-6) << i;
  EXPECT_EQ(arm.Translation, (std::array<float, 3>{30, -3, 26}));
  EXPECT_EQ(arm.Scale, 1);
  // The right hinge is half a turn about Z, exactly; the bolts' turns are what they were given.
  ASSERT_TRUE(placements.count("Right hinge"));
  EXPECT_EQ(placements["Right hinge"]->Rotation, (std::array<float, 9>{-1, 0, 0, 0, -1, 0, 0, 0, 1}));
  EXPECT_NEAR(placements["Bolt.2"]->Rotation[1], -std::sin(M_PI / 12), 1e-6);
}

TEST(ImportReaders, NamesAreTheFilesOwnInUtf8AndTheUnnamedGetOne) {
  const KORPLMProductDraft draft = Read(kModels + "bracket.step", KORImportFormat::Step).Draft;
  EXPECT_NE(Named(draft, "Base plate \xC3\x98" "120"), nullptr);
  EXPECT_NE(Named(draft, "Bolt M8\xC3\x97" "30"), nullptr);
  std::multiset<std::string> instances;
  for (const auto& instance : draft.Instances) instances.insert(instance.Name);
  // The file leaves the plate's, the block's and the pin's instances unnamed (the hinge's two are
  // in the hinge, once however often the hinge is used).
  EXPECT_EQ(instances, (std::multiset<std::string>{"Base plate \xC3\x98" "120.1", "Bolt.1", "Bolt.2", "Bolt.3", "Bolt.4",
                                                   "Left hinge", "Right hinge", "Hinge block.1", "Hinge pin.1", "Arm.1"}));
}

std::string Base64(const std::string& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
    out += digits[(v >> 18) & 63];
    out += digits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? digits[v & 63] : '=';
  }
  return out;
}

// One triangle placed by two nodes of a glTF scene, the second turned a quarter about glTF's up
// axis and scaled twice: one part, two instances, the turn about Z here, the scale kept.
TEST(ImportReaders, AGltfMeshUsedByTwoNodesIsOnePartPlacedTwice) {
  const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const std::uint16_t indices[4] = {0, 1, 2, 0};
  std::string data(reinterpret_cast<const char*>(positions), sizeof positions);
  data.append(reinterpret_cast<const char*>(indices), sizeof indices);
  const std::string gltf = R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],
    "nodes":[{"name":"Pair","children":[1,2]},
             {"name":"Left","mesh":0,"translation":[0.01,0,0]},
             {"name":"Right","mesh":0,"rotation":[0,0.70710678,0,0.70710678],"scale":[2,2,2]}],
    "meshes":[{"name":"Triangle","primitives":[{"attributes":{"POSITION":0},"indices":1}]}],
    "accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},
                 {"bufferView":1,"componentType":5123,"count":3,"type":"SCALAR"}],
    "bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":6}],
    "buffers":[{"byteLength":44,"uri":"data:application/octet-stream;base64,)" + Base64(data) + R"("}]})";
  TempDir dir;
  const KORPLMProductDraft draft = Read(dir.write("pair.gltf", gltf), KORImportFormat::Gltf).Draft;
  ASSERT_NE(Named(draft, "Triangle"), nullptr);
  EXPECT_EQ(InstancesOf(draft, "Triangle"), 2u);
  std::map<std::string, KORPLMPlacement> placements;
  for (const auto& instance : draft.Instances) placements[instance.Name] = instance.Placement;
  EXPECT_NEAR(placements["Left"].Translation[0], 10, 1e-4);  // glTF's metres in millimetres
  EXPECT_EQ(placements["Left"].Scale, 1);
  const KORPLMPlacement& right = placements["Right"];
  EXPECT_NEAR(right.Scale, 2, 1e-6);
  const float turned[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};  // a quarter about Z: glTF's Y is up
  for (std::size_t i = 0; i < 9; ++i) EXPECT_NEAR(right.Rotation[i], turned[i], 1e-6) << i;
}

// A 3MF archive of these parts, written with the zip library the mesh library reads it with.
bool WriteThreeMf(const std::string& path, const std::string& model) {
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return false;
  const std::pair<const char*, std::string> parts[] = {
      {"[Content_Types].xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
       R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
       R"(<Default Extension="model" ContentType="application/vnd.ms-package.3dmanufacturing-3dmodel+xml"/></Types>)"},
      {"_rels/.rels",
       R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Target="/3D/3DModel.model" Id="rel0" Type="http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel"/>)"
       R"(</Relationships>)"},
      {"3D/3DModel.model", model},
  };
  bool ok = true;
  for (const auto& [name, text] : parts) {
    ok = ok && zipOpenNewFileInZip(zip, name, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION) == ZIP_OK &&
         zipWriteInFileInZip(zip, text.data(), static_cast<unsigned>(text.size())) == ZIP_OK && zipCloseFileInZip(zip) == ZIP_OK;
  }
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// A build item mirrored and stretched, as a slicer leaves it: no placement holds that, so its
// mesh is moved into a part of its own, and still faces out; the item as it is keeps its own.
TEST(ImportReaders, AMirroredAndStretchedItemIsMovedIntoAPartThatStillFacesOut) {
  TempDir dir;
  const std::string path = (dir.path() / "mirrored.3mf").string();
  ASSERT_TRUE(WriteThreeMf(path, R"(<?xml version="1.0" encoding="UTF-8"?>
<model unit="millimeter" xmlns="http://schemas.microsoft.com/3dmanufacturing/core/2015/02"><resources>
<object id="1" type="model" name="Tetrahedron"><mesh><vertices>
<vertex x="0" y="0" z="0"/><vertex x="10" y="0" z="0"/><vertex x="0" y="10" z="0"/><vertex x="0" y="0" z="10"/>
</vertices><triangles>
<triangle v1="0" v2="2" v3="1"/><triangle v1="0" v2="1" v3="3"/><triangle v1="0" v2="3" v3="2"/><triangle v1="1" v2="2" v3="3"/>
</triangles></mesh></object></resources>
<build><item objectid="1"/><item objectid="1" transform="-2 0 0 0 1 0 0 0 1 40 0 0"/></build></model>)"));
  const KORPLMProductDraft draft = Read(path, KORImportFormat::ThreeMf).Draft;
  std::vector<double> volumes;
  for (const auto& reference : draft.References)
    if (reference.Mesh) volumes.push_back(SixTimesVolume(reference.Mesh->Positions, reference.Mesh->Indices));
  ASSERT_EQ(volumes.size(), 2u);
  std::sort(volumes.begin(), volumes.end());
  EXPECT_NEAR(volumes[0], 1000, 1e-3);  // as it is
  EXPECT_NEAR(volumes[1], 2000, 1e-3) << "the stretched copy holds twice the volume, facing out";
}

// A part whose faces are placed through a mirror inside it (which the kernel keeps as a location
// of each face) still faces out.
TEST(ImportReaders, APartMirroredWithinItselfStillFacesOut) {
  TempDir dir;
  const std::string path = (dir.path() / "mirrored.brep").string();
  gp_Trsf mirror;
  mirror.SetMirror(gp_Ax2(gp_Pnt(-5, 0, 0), gp_Dir(1, 0, 0)));
  // The solid is the box's own; each of its faces is the box's face moved through the mirror.
  BRep_Builder builder;
  TopoDS_Shell shell;
  builder.MakeShell(shell);
  for (TopExp_Explorer e(BRepPrimAPI_MakeBox(10, 10, 10).Shape(), TopAbs_FACE); e.More(); e.Next())
    builder.Add(shell, e.Current().Moved(TopLoc_Location(mirror), false));
  TopoDS_Solid solid;
  builder.MakeSolid(solid);
  builder.Add(solid, shell);
  ASSERT_TRUE(BRepTools::Write(solid, path.c_str()));
  const KORPLMProductDraft draft = Read(path, KORImportFormat::BRep).Draft;
  ASSERT_EQ(draft.References.size(), 1u);
  ASSERT_TRUE(draft.References[0].Mesh);
  const PlacedPoints points = PlacedPoints::Of(draft);
  EXPECT_NEAR(points.Low[0], -20, 1e-4) << "the box is where the mirror puts it";
  EXPECT_NEAR(SixTimesVolume(draft.References[0].Mesh->Positions, draft.References[0].Mesh->Indices), 6000, 1e-2);
}

// A STEP file in inches is read in millimetres, and says so.
TEST(ImportReaders, StepLengthsComeInMillimetresWhateverTheFileUses) {
  TempDir dir;
  const std::string path = (dir.path() / "inch.step").string();
  STEPControl_Writer writer;
  Interface_Static::SetCVal("write.step.unit", "INCH");
  // The writer takes the box's numbers as inches.
  ASSERT_EQ(writer.Transfer(BRepPrimAPI_MakeBox(1, 2, 10).Shape(), STEPControl_AsIs), IFSelect_RetDone);
  ASSERT_EQ(writer.Write(path.c_str()), IFSelect_RetDone);
  Interface_Static::SetCVal("write.step.unit", "MM");
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  ASSERT_NE(text.str().find("INCH"), std::string::npos);
  ASSERT_NE(text.str().find("CARTESIAN_POINT('',(0.,0.,10.))"), std::string::npos);
  const KORImportedProduct product = Read(path, KORImportFormat::Step);
  EXPECT_EQ(product.Units, "in millimetres (the file's INCH converted)");
  const PlacedPoints points = PlacedPoints::Of(product.Draft);
  EXPECT_NEAR(points.High[0] - points.Low[0], 25.4, 1e-6);
  EXPECT_NEAR(points.High[2] - points.Low[2], 254, 1e-5);
}

// Below the angular deflection's own triangles (which keep the holes round at any tolerance), a
// finer tolerance makes more.
TEST(ImportReaders, AFinerToleranceMakesMoreTriangles) {
  std::size_t previous = 0;
  for (double tolerance : {0.1, 0.02, 0.005}) {
    KORImportedProduct product;
    std::string problem;
    ASSERT_TRUE(KORImportRead(kModels + "bracket.step", KORImportFormat::Step, {tolerance, 0.35}, product, problem));
    std::size_t triangles = 0;
    for (const auto& reference : product.Draft.References) triangles += reference.Mesh ? reference.Mesh->TriangleCount() : 0;
    EXPECT_GT(triangles, previous) << tolerance;
    previous = triangles;
  }
}

}  // namespace
