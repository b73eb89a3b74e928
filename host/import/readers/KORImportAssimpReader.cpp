#include "host/import/readers/KORImportAssimpReader.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cmath>
#include <map>

#include "host/import/readers/KORImportProgress.h"
#include "host/plm/KORPLMDatabase.h"

namespace {

constexpr unsigned kMaxDepth = 256;

// The node's matrix as rotation, uniform scale and translation, when it is one.
bool AsPlacement(const aiMatrix4x4& m, KORPLMPlacement& placement) {
  aiVector3D scaling, position;
  aiQuaternion rotation;
  m.Decompose(scaling, rotation, position);
  const double s = scaling.x;
  if (s == 0 || std::abs(scaling.y - s) > 1e-6 * std::abs(s) || std::abs(scaling.z - s) > 1e-6 * std::abs(s)) return false;
  const aiMatrix3x3 r = rotation.GetMatrix();
  // Decompose finds no shear; a sheared matrix does not come back from its parts.
  const aiMatrix3x3 linear(m);
  const double parts[9] = {r.a1 * s, r.a2 * s, r.a3 * s, r.b1 * s, r.b2 * s, r.b3 * s, r.c1 * s, r.c2 * s, r.c3 * s};
  const double given[9] = {linear.a1, linear.a2, linear.a3, linear.b1, linear.b2, linear.b3, linear.c1, linear.c2, linear.c3};
  for (int i = 0; i < 9; ++i)
    if (std::abs(parts[i] - given[i]) > 1e-5 * std::max(1.0, std::abs(s))) return false;
  placement = KORPLMPlacement::FromMatrix({r.a1, r.a2, r.a3, r.b1, r.b2, r.b3, r.c1, r.c2, r.c3}, s,
                                          {position.x, position.y, position.z});
  return true;
}

// The mesh moved by `move` into `into`; through a mirror (a negative determinant) each triangle
// has its last two corners swapped, so that it still faces out.
void AppendMesh(const aiMesh& from, const aiMatrix4x4& move, KORPLMMesh& into) {
  const auto base = static_cast<std::uint32_t>(into.VertexCount());
  for (unsigned v = 0; v < from.mNumVertices; ++v) {
    const aiVector3D p = move * from.mVertices[v];
    into.Positions.insert(into.Positions.end(), {p.x, p.y, p.z});
  }
  const bool mirrored = move.Determinant() < 0;
  for (unsigned f = 0; f < from.mNumFaces; ++f) {
    const aiFace& face = from.mFaces[f];
    if (face.mNumIndices != 3) continue;  // points and lines are no surface
    const unsigned* corners = face.mIndices;
    into.Indices.insert(into.Indices.end(), {base + corners[0], base + corners[mirrored ? 2 : 1], base + corners[mirrored ? 1 : 2]});
  }
}

// The names the mesh library makes up where the file has none ("3MF" for the root, "Object_2",
// a mesh named by its number) are no names of the file's.
std::string NameOf(const aiString& name) {
  const std::string text = name.C_Str();
  if (text == "3MF" || text == "<PLY_ROOT>" || text.starts_with("Object_")) return {};
  return text;
}

class Walker {
 public:
  Walker(const aiScene& scene, KORPLMProductDraft& draft) : _Scene(scene), _Draft(draft) {}

  // The scene's root; a root that moves its tree is placed in an assembly of its own.
  bool Root(const aiNode& root, std::string& problem) {
    if (root.mTransformation.IsIdentity()) {
      std::size_t ignored = 0;
      return Node(root, 0, ignored, problem);
    }
    _Draft.References.push_back({});
    _Draft.References[0].Type = KORImportTypes::Assembly;
    KORPLMPlacement placement;
    std::size_t target = 0;
    if (AsPlacement(root.mTransformation, placement)) {
      if (!Node(root, 1, target, problem)) return false;
    } else {
      target = Baked(root);
      placement = {};
    }
    Place(0, target, NameOf(root.mName), placement);
    return true;
  }

  bool Node(const aiNode& node, unsigned depth, std::size_t& out, std::string& problem) {
    if (depth > kMaxDepth) {
      problem = "its node tree is more than " + std::to_string(kMaxDepth) + " levels deep";
      return false;
    }
    // A leaf holding one mesh is that mesh's part.
    if (node.mNumChildren == 0 && node.mNumMeshes == 1) {
      out = Mesh(node.mMeshes[0]);
      return true;
    }
    out = _Draft.References.size();
    KORPLMDraftReference& reference = _Draft.References.emplace_back();
    reference.Name = NameOf(node.mName);
    reference.Type = KORImportTypes::Assembly;
    for (unsigned i = 0; i < node.mNumMeshes; ++i) Place(out, Mesh(node.mMeshes[i]), "", {});
    for (unsigned i = 0; i < node.mNumChildren; ++i) {
      const aiNode& child = *node.mChildren[i];
      KORPLMPlacement placement;
      std::size_t target = 0;
      if (AsPlacement(child.mTransformation, placement)) {
        if (!Node(child, depth + 1, target, problem)) return false;
      } else {
        target = Baked(child);
        placement = {};
      }
      Place(out, target, NameOf(child.mName), placement);
    }
    return true;
  }

 private:
  std::size_t Mesh(unsigned index) {
    if (const auto it = _Parts.find(index); it != _Parts.end()) return it->second;
    const aiMesh& from = *_Scene.mMeshes[index];
    auto mesh = std::make_shared<KORPLMMesh>();
    AppendMesh(from, aiMatrix4x4(), *mesh);
    const std::size_t at = _Draft.References.size();
    KORPLMDraftReference& part = _Draft.References.emplace_back();
    part.Name = NameOf(from.mName);
    part.Type = KORImportTypes::Part;
    if (!mesh->Indices.empty()) part.Mesh = std::move(mesh);
    _Parts[index] = at;
    return at;
  }

  // A node whose matrix no placement holds: one part with every mesh below it moved into the
  // node's parent's coordinates.
  std::size_t Baked(const aiNode& node) {
    auto mesh = std::make_shared<KORPLMMesh>();
    struct Item {
      const aiNode* Node;
      aiMatrix4x4 Move;
      unsigned Depth;
    };
    std::vector<Item> stack{{&node, node.mTransformation, 0}};
    while (!stack.empty()) {
      const Item item = stack.back();
      stack.pop_back();
      for (unsigned i = 0; i < item.Node->mNumMeshes; ++i) AppendMesh(*_Scene.mMeshes[item.Node->mMeshes[i]], item.Move, *mesh);
      if (item.Depth < kMaxDepth)
        for (unsigned i = 0; i < item.Node->mNumChildren; ++i)
          stack.push_back({item.Node->mChildren[i], item.Move * item.Node->mChildren[i]->mTransformation, item.Depth + 1});
    }
    const std::size_t at = _Draft.References.size();
    KORPLMDraftReference& part = _Draft.References.emplace_back();
    part.Name = NameOf(node.mName);
    part.Type = KORImportTypes::Part;
    if (!mesh->Indices.empty()) part.Mesh = std::move(mesh);
    return at;
  }

  void Place(std::size_t parent, std::size_t target, const std::string& name, const KORPLMPlacement& placement) {
    KORPLMDraftInstance& instance = _Draft.Instances.emplace_back();
    instance.Parent = parent;
    instance.Reference = target;
    instance.Name = name;
    instance.Type = KORPLMBuiltinTypes::Instance;
    instance.Placement = placement;
  }

  const aiScene& _Scene;
  KORPLMProductDraft& _Draft;
  std::map<unsigned, std::size_t> _Parts;  // mesh index -> part
};

}  // namespace

bool KORImportReadWithMeshLibrary(const std::string& path, KORImportFormat format, KORImportProgress& progress,
                                  KORImportedProduct& product, std::string& problem) {
  const char* kind = format == KORImportFormat::Ply ? "PLY" : "3MF";
  product.Format = kind;
  product.Units = format == KORImportFormat::Ply ? "as written (PLY has no unit)"
                                                 : "as written (the file's own unit, millimetres unless it says otherwise)";
  Assimp::Importer importer;
  progress.Enter(KORImportPhase::Reading);
  progress.Attach(importer);
  // The handler is the progress's: the importer is given its own back before it goes.
  struct Detach {
    Assimp::Importer& Importer;
    ~Detach() { Importer.SetProgressHandler(nullptr); }
  } detach{importer};
  // Points and lines are dropped; polygons become triangles; the structure is checked for
  // indices out of range before it is used.
  importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
  const aiScene* scene = importer.ReadFile(
      path, aiProcess_Triangulate | aiProcess_SortByPType | aiProcess_ValidateDataStructure);
  if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
    problem = std::string("it is not a ") + kind + " file the mesh library can read (damaged, cut short or of another kind)";
    return false;
  }
  return Walker(*scene, product.Draft).Root(*scene->mRootNode, problem);
}
