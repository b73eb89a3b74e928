/*
 * Turns the label tree of a CAD document into the flat lists of a product draft, references and
 * the instances that link them by index. A depth-first walk from each root makes the references
 * and collects the leaf shapes as parts. Those parts are then tessellated if they are still B-rep,
 * and their face triangles are gathered into one mesh per part. The walk must be over before
 * meshing starts, because the part list it fills drives both later steps. A refused structure ends
 * the import before any meshing.
 */
#include "host/import/readers/KORImportXcafStructure.h"

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <OSD_Parallel.hxx>
#include <Poly_Triangulation.hxx>
#include <TDF_Label.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDF_Tool.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include "host/import/readers/KORImportProgress.h"
#include "host/plm/KORPLMDatabase.h"

#include <map>
#include <set>
#include <vector>

namespace {

constexpr std::size_t kMaxDepth = 256;  // as the host's product tree

// Empty when the label carries no name attribute; the reference or instance made from it then has
// an empty name.
std::string NameOf(const TDF_Label& label) {
  Handle(TDataStd_Name) name;
  if (!label.FindAttribute(TDataStd_Name::GetID(), name)) return {};
  return TCollection_AsciiString(name->Get()).ToCString();  // the UTF-8 form
}

// HVectorialPart leaves the scale out, so rotation and scale are handed over separately. The
// kernel counts matrix rows and columns from 1, the array runs row by row from 0: element 5 (r =
// 1, c = 2) comes from m.Value(2, 3).
KORPLMPlacement PlacementOf(const TopLoc_Location& location) {
  const gp_Trsf t = location.Transformation();
  const gp_Mat m = t.HVectorialPart();
  std::array<double, 9> rotation{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) rotation[static_cast<std::size_t>(r * 3 + c)] = m.Value(r + 1, c + 1);
  const gp_XYZ move = t.TranslationPart();
  return KORPLMPlacement::FromMatrix(rotation, t.ScaleFactor(), {move.X(), move.Y(), move.Z()});
}

// The triangles of every face of a shape, in the shape's coordinates (each face's own location
// applied), turned so that a reversed face still faces out.
std::shared_ptr<const KORPLMMesh> TrianglesOf(const TopoDS_Shape& shape) {
  auto mesh = std::make_shared<KORPLMMesh>();
  for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) {
    const TopoDS_Face& face = TopoDS::Face(e.Current());
    TopLoc_Location where;
    const Handle(Poly_Triangulation) triangles = BRep_Tool::Triangulation(face, where);
    // A face without triangles is passed over, and the rest of the shape still gives a mesh.
    if (triangles.IsNull() || triangles->NbTriangles() == 0) continue;
    const gp_Trsf move = where.Transformation();
    const bool moved = !where.IsIdentity();
    // Taken before this face's nodes are appended, since its triangles number their nodes from 1
    // within the face. After a first face of 4 nodes, node 1 of the second becomes vertex 4 + 1 -
    // 1 = 4.
    const auto base = static_cast<std::uint32_t>(mesh->VertexCount());
    for (int i = 1; i <= triangles->NbNodes(); ++i) {
      gp_Pnt p = triangles->Node(i);
      if (moved) p.Transform(move);
      mesh->Positions.insert(mesh->Positions.end(),
                             {static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z())});
    }
    // A face placed through a mirror is turned inside out by it; its orientation turns it back.
    const bool reversed = (face.Orientation() == TopAbs_REVERSED) != (moved && move.IsNegative());
    const int nodes = triangles->NbNodes();
    for (int i = 1; i <= triangles->NbTriangles(); ++i) {
      int a = 0, b = 0, c = 0;
      triangles->Triangle(i).Get(a, b, c);
      if (a < 1 || b < 1 || c < 1 || a > nodes || b > nodes || c > nodes) continue;  // a damaged mesh file
      // Swapping two corners reverses the winding. A face that is both reversed and mirrored needs
      // no swap, as the two cancel out.
      if (reversed) std::swap(b, c);
      for (int k : {a, b, c}) mesh->Indices.push_back(base + static_cast<std::uint32_t>(k - 1));
    }
  }
  // Null rather than an empty mesh, even if nodes were collected.
  if (mesh->Indices.empty()) return nullptr;
  return mesh;
}

class Walker {
 public:
  Walker(KORPLMProductDraft& draft) : _Draft(draft) {}

  // The reference of a label (made once, whatever uses it), or none after a refusal.
  bool Walk(const TDF_Label& given, std::size_t depth, std::size_t& out, std::string& problem) {
    TDF_Label label = given;
    // A component label stands for the shape it refers to; following it first gives every use of
    // that shape the same key.
    if (XCAFDoc_ShapeTool::IsReference(given)) XCAFDoc_ShapeTool::GetReferredShape(given, label);
    TCollection_AsciiString entry;
    TDF_Tool::Entry(label, entry);
    const std::string key = entry.ToCString();
    // Entered only once a label is finished, so a hit is a complete reference whose index can be
    // shared by another instance.
    if (const auto it = _Made.find(key); it != _Made.end()) {
      out = it->second;
      return true;
    }
    // Still being walked further up the call chain, so going on would recurse without end.
    if (_OnPath.count(key)) {
      problem = "its assembly structure contains itself (" + NameOf(label) + ")";
      return false;
    }
    // Roots start at depth 0, so 256 still passes and 257 is refused.
    if (depth > kMaxDepth) {
      problem = "its assembly structure is more than " + std::to_string(kMaxDepth) + " levels deep";
      return false;
    }
    const std::size_t index = _Draft.References.size();
    // Used only before the recursion below, which appends to the same list and may move its
    // elements; after that the index stands for this entry.
    KORPLMDraftReference& reference = _Draft.References.emplace_back();
    reference.Name = NameOf(label);
    if (!XCAFDoc_ShapeTool::IsAssembly(label)) {
      reference.Type = KORImportTypes::Part;
      Parts.push_back({index, XCAFDoc_ShapeTool::GetShape(label)});
      _Made[key] = out = index;
      return true;
    }
    reference.Type = KORImportTypes::Assembly;
    _OnPath.insert(key);
    TDF_LabelSequence components;
    XCAFDoc_ShapeTool::GetComponents(label, components);
    for (TDF_LabelSequence::Iterator c(components); c.More(); c.Next()) {
      TDF_Label target;
      // A component that refers to no shape gives no instance and is no failure.
      if (!XCAFDoc_ShapeTool::GetReferredShape(c.Value(), target)) continue;
      std::size_t child = 0;
      if (!Walk(target, depth + 1, child, problem)) return false;
      KORPLMDraftInstance instance;
      instance.Parent = index;
      instance.Reference = child;
      // Name and placement belong to this use of the child, so they come from the component label
      // and not from the target.
      instance.Name = NameOf(c.Value());
      instance.Type = KORPLMBuiltinTypes::Instance;
      instance.Placement = PlacementOf(XCAFDoc_ShapeTool::GetLocation(c.Value()));
      // Added after the child's own walk, so the instances inside a newly walked subassembly
      // precede the one that places it.
      _Draft.Instances.push_back(std::move(instance));
    }
    _OnPath.erase(key);
    _Made[key] = out = index;
    return true;
  }

  struct Part {
    std::size_t Reference;
    TopoDS_Shape Shape;
  };
  // Leaf shapes in the order first met, each with the index of its reference; read once the walk
  // is over.
  std::vector<Part> Parts;

 private:
  KORPLMProductDraft& _Draft;
  // Finished labels by their entry, with the index of the reference made for each.
  std::map<std::string, std::size_t> _Made;
  // Entries of the assemblies now being walked, from the root down.
  std::set<std::string> _OnPath;
};

}  // namespace

bool KORImportXcafStructure(const Handle(TDocStd_Document) & document, bool mesh, const KORImportOptions& options,
                            KORImportProgress& progress, KORPLMProductDraft& draft, std::string& problem) {
  const Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
  TDF_LabelSequence roots;
  shapes->GetFreeShapes(roots);
  Walker walker(draft);
  for (TDF_LabelSequence::Iterator root(roots); root.More(); root.Next()) {
    std::size_t ignored = 0;
    if (!walker.Walk(root.Value(), 0, ignored, problem)) return false;
  }
  if (mesh && !walker.Parts.empty()) {
    // Every part at once, so that the faces of all of them are shared among the cores; each part
    // once, however many instances place it.
    BRep_Builder builder;
    TopoDS_Compound all;
    builder.MakeCompound(all);
    // The compound shares the parts' faces instead of copying them, so the triangles made through
    // it are found again through each part.
    for (const Walker::Part& part : walker.Parts) builder.Add(all, part.Shape);
    IMeshTools_Parameters parameters;
    parameters.Deflection = options.LinearDeflection;
    parameters.Angle = options.AngularDeflection;
    parameters.InParallel = true;
    // Constructing the object does the meshing, and the result stays on the faces.
    BRepMesh_IncrementalMesh(all, parameters, progress.Begin(KORImportPhase::Meshing));
  }
  progress.Enter(KORImportPhase::Collecting);
  std::vector<std::shared_ptr<const KORPLMMesh>> meshes(walker.Parts.size());
  // Each pass writes only its own slot of a list sized beforehand, so no lock is needed; the draft
  // is filled afterwards on one thread.
  OSD_Parallel::For(0, static_cast<int>(walker.Parts.size()), [&](int i) {
    meshes[static_cast<std::size_t>(i)] = TrianglesOf(walker.Parts[static_cast<std::size_t>(i)].Shape);
  });
  for (std::size_t i = 0; i < walker.Parts.size(); ++i) draft.References[walker.Parts[i].Reference].Mesh = meshes[i];
  return true;
}
