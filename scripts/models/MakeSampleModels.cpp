// Writes the sample models of resources/models/ with the CAD kernel's own modelling API: a small
// hinged bracket assembly (a base plate, four copies of one bolt, a hinge sub-assembly used twice,
// an arm turned 30 degrees), saved as STEP, IGES and B-rep, and its tessellation saved in the mesh
// formats. With --copies N the assembly is repeated N times side by side, each copy with parts of
// its own, for the import benchmarks.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <IGESCAFControl_Writer.hxx>
#include <IGESControl_Controller.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Poly_Triangulation.hxx>
#include <RWGltf_CafWriter.hxx>
#include <RWObj_CafWriter.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <StlAPI_Writer.hxx>
#include <TColStd_IndexedDataMapOfStringString.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>

#include <assimp/Exporter.hpp>
#include <assimp/scene.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

TCollection_ExtendedString Utf8(const std::string& text) { return TCollection_ExtendedString(text.c_str(), true); }

gp_Trsf Move(double x, double y, double z) {
  gp_Trsf t;
  t.SetTranslation(gp_Vec(x, y, z));
  return t;
}

gp_Trsf Turn(const gp_Dir& axis, double degrees) {
  gp_Trsf t;
  t.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), axis), degrees * kPi / 180.0);
  return t;
}

// A plate with four bolt holes in its corners and a large one in the middle.
TopoDS_Shape BasePlate() {
  TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(-60, -40, 0), 120, 80, 10).Shape();
  for (double x : {-48.0, 48.0})
    for (double y : {-28.0, 28.0})
      plate = BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, -1), gp::DZ()), 4.5, 12).Shape()).Shape();
  return BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -1), gp::DZ()), 10, 12).Shape()).Shape();
}

// A hexagon-headed bolt, its shank down from the head's underside at the origin.
TopoDS_Shape Bolt() {
  BRepBuilderAPI_MakePolygon hexagon;
  for (int i = 0; i < 6; ++i) hexagon.Add(gp_Pnt(6.5 * std::cos(i * kPi / 3), 6.5 * std::sin(i * kPi / 3), 0));
  hexagon.Close();
  const TopoDS_Shape head = BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(hexagon.Wire()).Face(), gp_Vec(0, 0, 5.5)).Shape();
  const TopoDS_Shape shank = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -30), gp::DZ()), 4, 30).Shape();
  return BRepAlgoAPI_Fuse(head, shank).Shape();
}

// A block with rounded vertical edges and a bore along X, and the pin that goes through it.
TopoDS_Shape HingeBlock() {
  TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(-10, -10, 0), 20, 20, 24).Shape();
  BRepFilletAPI_MakeFillet fillet(block);
  for (TopExp_Explorer e(block, TopAbs_EDGE); e.More(); e.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
    double first, last;
    Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
    if (std::abs(curve->Value(first).Z() - curve->Value(last).Z()) > 1) fillet.Add(3, edge);
  }
  block = fillet.Shape();
  return BRepAlgoAPI_Cut(block, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-11, 0, 16), gp::DX()), 3, 22).Shape()).Shape();
}

TopoDS_Shape HingePin() { return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-12, 0, 16), gp::DX()), 2.9, 24).Shape(); }

// A flat arm with a round end, from the hinge outwards along X.
TopoDS_Shape Arm() {
  const TopoDS_Shape bar = BRepPrimAPI_MakeBox(gp_Pnt(0, -8, 0), 70, 16, 6).Shape();
  const TopoDS_Shape end = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(70, 0, 0), gp::DZ()), 8, 6).Shape();
  return BRepAlgoAPI_Cut(BRepAlgoAPI_Fuse(bar, end).Shape(),
                         BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(70, 0, -1), gp::DZ()), 3, 8).Shape())
      .Shape();
}

struct Parts {
  TopoDS_Shape plate, bolt, block, pin, arm;
};

Parts MakeParts() { return {BasePlate(), Bolt(), HingeBlock(), HingePin(), Arm()}; }

Parts CopyOf(const Parts& p) {
  auto copy = [](const TopoDS_Shape& s) { return BRepBuilderAPI_Copy(s).Shape(); };
  return {copy(p.plate), copy(p.bolt), copy(p.block), copy(p.pin), copy(p.arm)};
}

TDF_Label AddPart(const Handle(XCAFDoc_ShapeTool)& shapes, const TopoDS_Shape& shape, const std::string& name) {
  const TDF_Label label = shapes->AddShape(shape, false);
  TDataStd_Name::Set(label, Utf8(name));
  return label;
}

void AddInstance(const Handle(XCAFDoc_ShapeTool)& shapes, const TDF_Label& parent, const TDF_Label& part,
                 const gp_Trsf& placement, const std::string& name) {
  const TDF_Label component = shapes->AddComponent(parent, part, TopLoc_Location(placement));
  if (!name.empty()) TDataStd_Name::Set(component, Utf8(name));
}

// One bracket assembly in `parent` (or as a new free assembly), its parts given.
TDF_Label AddBracket(const Handle(XCAFDoc_ShapeTool)& shapes, const Parts& parts, const std::string& suffix) {
  const TDF_Label bracket = shapes->NewShape();
  TDataStd_Name::Set(bracket, Utf8("Hinged bracket" + suffix));
  const TDF_Label plate = AddPart(shapes, parts.plate, "Base plate Ø120" + suffix);
  const TDF_Label bolt = AddPart(shapes, parts.bolt, "Bolt M8×30" + suffix);
  const TDF_Label hinge = shapes->NewShape();
  TDataStd_Name::Set(hinge, Utf8("Hinge" + suffix));
  // Unnamed instances, as many CAD systems leave them: the host names them by their part.
  AddInstance(shapes, hinge, AddPart(shapes, parts.block, "Hinge block" + suffix), gp_Trsf(), "");
  AddInstance(shapes, hinge, AddPart(shapes, parts.pin, "Hinge pin" + suffix), gp_Trsf(), "");
  const TDF_Label arm = AddPart(shapes, parts.arm, "Arm" + suffix);

  AddInstance(shapes, bracket, plate, gp_Trsf(), "");
  int n = 0;
  for (double x : {-48.0, 48.0})
    for (double y : {-28.0, 28.0}) {
      // Each bolt head turned a little further, as they were tightened.
      AddInstance(shapes, bracket, bolt, Move(x, y, 10) * Turn(gp::DZ(), 15.0 * n), "Bolt." + std::to_string(n + 1));
      ++n;
    }
  AddInstance(shapes, bracket, hinge, Move(-30, 0, 10), "Left hinge");
  // The right hinge faces the other way: half a turn about Z.
  AddInstance(shapes, bracket, hinge, Move(30, 0, 10) * Turn(gp::DZ(), 180), "Right hinge");
  // The arm rises from the right hinge's pin, turned 30 degrees up about Y (not a quarter turn).
  AddInstance(shapes, bracket, arm, Move(30, -3, 26) * Turn(gp::DY(), -30), "Arm.1");
  return bracket;
}

Handle(TDocStd_Document) MakeDocument(int copies) {
  Handle(XCAFApp_Application) app = XCAFApp_Application::GetApplication();
  Handle(TDocStd_Document) doc;
  app->NewDocument("MDTV-XCAF", doc);
  Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
  const Parts parts = MakeParts();
  if (copies <= 1) {
    AddBracket(shapes, parts, "");
  } else {
    const TDF_Label row = shapes->NewShape();
    TDataStd_Name::Set(row, Utf8("Row of " + std::to_string(copies) + " brackets"));
    for (int i = 0; i < copies; ++i) {
      const std::string suffix = " #" + std::to_string(i + 1);
      const TDF_Label bracket = AddBracket(shapes, i == 0 ? parts : CopyOf(parts), suffix);
      AddInstance(shapes, row, bracket, Move(0, 100.0 * i, 0), "Bracket" + suffix);
    }
  }
  shapes->UpdateAssemblies();
  return doc;
}

TopoDS_Shape RootShape(const Handle(TDocStd_Document)& doc) {
  TDF_LabelSequence roots;
  XCAFDoc_DocumentTool::ShapeTool(doc->Main())->GetFreeShapes(roots);
  return XCAFDoc_ShapeTool::GetShape(roots.First());
}

bool WriteStep(const Handle(TDocStd_Document)& doc, const std::string& path) {
  STEPCAFControl_Writer writer;
  writer.SetNameMode(true);
  Interface_Static::SetCVal("write.step.schema", "AP214IS");
  Interface_Static::SetCVal("write.step.product.name", "Hinged bracket");
  return writer.Transfer(doc, STEPControl_AsIs) && writer.Write(path.c_str()) == IFSelect_RetDone;
}

// The base plate alone, as a supplier sends a part.
bool WriteIgesPart(const TopoDS_Shape& plate, const std::string& path) {
  IGESControl_Controller::Init();
  Handle(TDocStd_Document) doc;
  XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", doc);
  AddPart(XCAFDoc_DocumentTool::ShapeTool(doc->Main()), plate, "Base plate 120x80");  // IGES names are ASCII
  IGESCAFControl_Writer writer;
  writer.SetNameMode(true);
  return writer.Transfer(doc) && writer.Write(path.c_str());
}

// The whole model as one mesh, in millimetres, for the formats written through the mesh library.
struct Triangles {
  std::vector<aiVector3D> points;
  std::vector<unsigned> corners;
};

Triangles Tessellation(const TopoDS_Shape& shape) {
  Triangles out;
  for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) {
    const TopoDS_Face& face = TopoDS::Face(e.Current());
    TopLoc_Location where;
    const Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(face, where);
    if (mesh.IsNull()) continue;
    const unsigned base = static_cast<unsigned>(out.points.size());
    for (int i = 1; i <= mesh->NbNodes(); ++i) {
      const gp_Pnt p = mesh->Node(i).Transformed(where.Transformation());
      out.points.emplace_back(static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z()));
    }
    const bool reversed = face.Orientation() == TopAbs_REVERSED;
    for (int i = 1; i <= mesh->NbTriangles(); ++i) {
      int a, b, c;
      mesh->Triangle(i).Get(a, b, c);
      if (reversed) std::swap(b, c);
      for (int k : {a, b, c}) out.corners.push_back(base + static_cast<unsigned>(k - 1));
    }
  }
  return out;
}

// Writes the triangles through the mesh library's exporter (PLY and 3MF, which the CAD kernel
// does not write), as one mesh named `name`.
bool WriteWithMeshLibrary(const Triangles& triangles, const std::string& name, const char* format,
                          const std::string& path) {
  aiScene scene;
  scene.mRootNode = new aiNode("root");
  scene.mMaterials = new aiMaterial*[1]{new aiMaterial};
  scene.mNumMaterials = 1;
  auto* mesh = new aiMesh;
  mesh->mName = name;
  mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
  mesh->mNumVertices = static_cast<unsigned>(triangles.points.size());
  mesh->mVertices = new aiVector3D[mesh->mNumVertices];
  std::copy(triangles.points.begin(), triangles.points.end(), mesh->mVertices);
  mesh->mNumFaces = static_cast<unsigned>(triangles.corners.size() / 3);
  mesh->mFaces = new aiFace[mesh->mNumFaces];
  for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
    mesh->mFaces[f].mNumIndices = 3;
    mesh->mFaces[f].mIndices = new unsigned[3]{triangles.corners[3 * f], triangles.corners[3 * f + 1], triangles.corners[3 * f + 2]};
  }
  scene.mMeshes = new aiMesh*[1]{mesh};
  scene.mNumMeshes = 1;
  auto* node = new aiNode(name);
  node->mMeshes = new unsigned[1]{0};
  node->mNumMeshes = 1;
  scene.mRootNode->addChildren(1, &node);
  Assimp::Exporter exporter;
  if (exporter.Export(&scene, format, path) != AI_SUCCESS) {
    std::fprintf(stderr, "make-sample-models: %s: %s\n", path.c_str(), exporter.GetErrorString());
    return false;
  }
  return true;
}

constexpr const char* kHelp =
    "usage: make_sample_models FOLDER [--copies N] [--deflection MM] [--only step|stl]\n"
    "Writes the hinged bracket sample, built with the CAD kernel's modelling API, into FOLDER: the\n"
    "assembly as STEP and B-rep, its base plate alone as IGES, and its tessellation as glTF (.gltf\n"
    "with .bin, .glb), OBJ (a group per part), STL (binary and ASCII), PLY and 3MF.\n"
    "  --copies N        a row of N brackets, each with parts of its own (for the import benchmarks)\n"
    "  --deflection MM   tessellation of the mesh files (default 0.5)\n"
    "  --only KIND       write that file alone (step or stl)\n"
    "\n"
    "Environment:\n"
    "  none\n";

int Usage() {
  std::fputs(kHelp, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (argc < 2) return Usage();
  const std::filesystem::path folder = argv[1];
  int copies = 1;
  double deflection = 0.5;  // the mesh samples stay small; the host meshes the B-rep itself
  std::string only;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--copies" && i + 1 < argc) copies = std::atoi(argv[++i]);
    else if (arg == "--deflection" && i + 1 < argc) deflection = std::atof(argv[++i]);
    else if (arg == "--only" && i + 1 < argc) only = argv[++i];
    else return Usage();
  }
  if (copies < 1 || deflection <= 0) return Usage();
  Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_Printer));
  std::filesystem::create_directories(folder);
  const std::string base = (folder / (copies > 1 ? "bracket-row-" + std::to_string(copies) : "bracket")).string();

  const Handle(TDocStd_Document) doc = MakeDocument(copies);
  bool ok = true;
  auto check = [&](bool written, const std::string& path) {
    if (!written) std::fprintf(stderr, "make-sample-models: cannot write %s\n", path.c_str());
    ok = ok && written;
  };
  if (only.empty() || only == "step") check(WriteStep(doc, base + ".step"), base + ".step");
  if (only.empty()) {
    check(WriteIgesPart(BasePlate(), (folder / "base-plate.igs").string()), "base-plate.igs");
    check(BRepTools::Write(RootShape(doc), (base + ".brep").c_str()), base + ".brep");
  }
  if (!only.empty() && only != "stl") return ok ? 0 : 1;

  const TopoDS_Shape root = RootShape(doc);
  BRepMesh_IncrementalMesh(root, deflection, false, 0.5, true);
  StlAPI_Writer stl;
  stl.ASCIIMode() = false;
  check(stl.Write(root, (base + ".stl").c_str()), base + ".stl");
  if (!only.empty()) return ok ? 0 : 1;
  stl.ASCIIMode() = true;
  check(stl.Write(root, (base + "-ascii.stl").c_str()), base + "-ascii.stl");

  const TColStd_IndexedDataMapOfStringString info;
  for (const bool binary : {true, false}) {
    const std::string path = base + (binary ? ".glb" : ".gltf");
    RWGltf_CafWriter gltf(path.c_str(), binary);
    gltf.SetNodeNameFormat(RWMesh_NameFormat_ProductOrInstance);  // a nameless instance by its part
    gltf.ChangeCoordinateSystemConverter().SetInputLengthUnit(0.001);  // the model is in millimetres
    gltf.ChangeCoordinateSystemConverter().SetInputCoordinateSystem(RWMesh_CoordinateSystem_Zup);
    check(gltf.Perform(doc, info, Message_ProgressRange()), path);
  }
  RWObj_CafWriter obj((base + ".obj").c_str());
  check(obj.Perform(doc, info, Message_ProgressRange()), base + ".obj");
  std::error_code ignored;
  std::filesystem::remove(base + ".mtl", ignored);  // colours are not part of the samples

  const Triangles triangles = Tessellation(root);
  check(WriteWithMeshLibrary(triangles, "Hinged bracket", "plyb", base + ".ply"), base + ".ply");
  check(WriteWithMeshLibrary(triangles, "Hinged bracket", "3mf", base + ".3mf"), base + ".3mf");
  return ok ? 0 : 1;
}
