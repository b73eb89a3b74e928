#include "host/plm/KORPLMProductFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "host/plm/KORPLMDatabase.h"
#include "host/system/KORWorkStop.h"

namespace {

using json = nlohmann::json;

// Limits that keep a hostile file from exhausting memory, far above any real assembly's figures.
constexpr std::size_t MaxTrianglesPerMesh = 20'000'000;
constexpr std::size_t MaxOccurrences = 2'000'000;
constexpr std::size_t MaxDepth = 256;                          // levels of instances below a root
constexpr std::uint64_t MaxOccurrenceIdBytes = 500'000'000;   // the occurrences' identifiers together

// Sums of the occurrence tree stop growing at a ceiling far above the caps, so they cannot wrap.
constexpr std::uint64_t SumCeiling = 1ull << 40;
std::uint64_t Add(std::uint64_t a, std::uint64_t b) { return std::min(a + b, SumCeiling); }  // both <= ceiling
std::uint64_t Multiply(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > SumCeiling / a) return SumCeiling;
  return std::min(a * b, SumCeiling);
}

// A use of a reference by an instance of another, for the structure check.
struct Use {
  std::size_t Target;
  std::uint64_t IdBytes;  // length of the instance's identifier
};

struct LoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw LoadError(where + ": " + what); }

// The host asked its work to stop (a person's Ctrl-C) while the file was read.
struct Stopped {};
void StopWhenAsked() {
  if (KORWorkStop::Requested()) throw Stopped{};
}
// A parser's message as a person reads it: "at line 3, column 1: syntax error ..." (where the
// text went wrong) without the library's bracketed code.
std::string JsonErrorText(const json::exception& e) {
  std::string text = e.what();
  if (const std::size_t code = text.find("] "); text.rfind("[json.exception.", 0) == 0 && code != std::string::npos)
    text.erase(0, code + 2);
  if (text.rfind("parse error ", 0) == 0) return text.substr(12);
  return "(" + text + ")";
}

// Parser events between two looks at the stop: a few milliseconds of parsing.
constexpr std::size_t EventsPerLook = 1u << 16;

const json& Field(const json& object, const char* key, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end()) Fail(where, std::string("missing field '") + key + "'");
  return *it;
}

std::string String(const json& object, const char* key, const std::string& where) {
  const json& value = Field(object, key, where);
  if (!value.is_string()) Fail(where, std::string("field '") + key + "' must be a string");
  return value.get<std::string>();
}

std::string OptionalString(const json& object, const char* key, const std::string& where, std::string fallback) {
  return object.contains(key) ? String(object, key, where) : fallback;
}

double Number(const json& object, const char* key, const std::string& where) {
  const json& value = Field(object, key, where);
  if (!value.is_number() || !std::isfinite(value.get<double>()))
    Fail(where, std::string("field '") + key + "' must be a number");
  return value.get<double>();
}

int Integer(const json& object, const char* key, const std::string& where) {
  const json& value = Field(object, key, where);
  if (!value.is_number_integer() || value.get<long long>() < 0 || value.get<long long>() > 1'000'000)
    Fail(where, std::string("field '") + key + "' must be a whole number from 0 to 1000000");
  return value.get<int>();
}

const json& Array(const json& object, const char* key, const std::string& where) {
  const json& value = Field(object, key, where);
  if (!value.is_array()) Fail(where, std::string("field '") + key + "' must be an array");
  return value;
}

const json& Object(const json& parent, const char* key, const std::string& where) {
  const json& value = Field(parent, key, where);
  if (!value.is_object()) Fail(where, std::string("field '") + key + "' must be an object");
  return value;
}

std::array<float, 3> Vector3(const json& object, const char* key, const std::string& where) {
  const json& value = Array(object, key, where);
  if (value.size() != 3) Fail(where, std::string("field '") + key + "' must hold three numbers");
  std::array<float, 3> out{};
  for (std::size_t i = 0; i < 3; ++i) {
    if (!value[i].is_number() || !std::isfinite(value[i].get<double>()))
      Fail(where, std::string("field '") + key + "' must hold three numbers");
    out[i] = value[i].get<float>();
  }
  return out;
}

std::string Item(const std::string& array, std::size_t index) { return array + "[" + std::to_string(index) + "]"; }

std::shared_ptr<const KORPLMMesh> ReadMesh(const json& spec, const std::string& where) {
  if (!spec.is_object()) Fail(where, "field 'mesh' must be an object");
  auto mesh = std::make_shared<KORPLMMesh>();
  const std::string at = where + ".mesh";
  if (spec.contains("positions") || spec.contains("triangles")) {
    const json& positions = Array(spec, "positions", at);
    const json& triangles = Array(spec, "triangles", at);
    if (positions.size() % 3 || triangles.size() % 3) Fail(at, "'positions' and 'triangles' must hold triples");
    if (triangles.size() / 3 > MaxTrianglesPerMesh) Fail(at, "too many triangles");
    // Points alone are no surface: nothing to export or simplify.
    if (triangles.empty()) Fail(at, "'triangles' must hold at least one triangle");
    for (const json& p : positions) {
      if (mesh->Positions.size() % EventsPerLook == 0) StopWhenAsked();
      if (!p.is_number()) Fail(at, "'positions' must hold numbers");
      mesh->Positions.push_back(p.get<float>());
    }
    for (const json& t : triangles) {
      if (mesh->Indices.size() % EventsPerLook == 0) StopWhenAsked();
      if (!t.is_number_unsigned() || t.get<std::uint64_t>() >= mesh->VertexCount())
        Fail(at, "'triangles' must hold indices of given positions");
      mesh->Indices.push_back(t.get<std::uint32_t>());
    }
    return mesh;
  }
  const std::string shape = String(spec, "shape", at);
  std::size_t triangles = 0;
  if (shape == "sphere") {
    const int segments = Integer(spec, "segments", at), rings = Integer(spec, "rings", at);
    triangles = 2ull * static_cast<std::size_t>(segments) * static_cast<std::size_t>(rings);
    if (triangles > MaxTrianglesPerMesh) Fail(at, "too many triangles");
    *mesh = KORPLMShapes::Sphere(static_cast<float>(Number(spec, "radius", at)), segments, rings);
  } else if (shape == "torus") {
    const int segments = Integer(spec, "segments", at), sides = Integer(spec, "sides", at);
    triangles = 2ull * static_cast<std::size_t>(segments) * static_cast<std::size_t>(sides);
    if (triangles > MaxTrianglesPerMesh) Fail(at, "too many triangles");
    *mesh = KORPLMShapes::Torus(static_cast<float>(Number(spec, "majorRadius", at)),
                                static_cast<float>(Number(spec, "minorRadius", at)), segments, sides);
  } else if (shape == "box") {
    const int divisions = Integer(spec, "divisions", at);
    triangles = 12ull * static_cast<std::size_t>(divisions) * static_cast<std::size_t>(divisions);
    if (triangles > MaxTrianglesPerMesh) Fail(at, "too many triangles");
    *mesh = KORPLMShapes::Box(Vector3(spec, "size", at), divisions);
  } else if (shape == "cylinder") {
    const int segments = Integer(spec, "segments", at), stacks = Integer(spec, "stacks", at);
    triangles = 2ull * static_cast<std::size_t>(segments) * (static_cast<std::size_t>(stacks) + 1);
    if (triangles > MaxTrianglesPerMesh) Fail(at, "too many triangles");
    *mesh = KORPLMShapes::Cylinder(static_cast<float>(Number(spec, "radius", at)),
                                   static_cast<float>(Number(spec, "height", at)), segments, stacks);
  } else {
    Fail(at, "unknown shape '" + shape + "' (sphere, torus, box, cylinder, or positions and triangles)");
  }
  StopWhenAsked();  // a shape stopped on the way is empty
  if (mesh->Indices.empty()) Fail(at, "parameters of the " + shape + " out of range");
  return mesh;
}

void ReadAttributes(const json& spec, const std::string& where, KORPLMObject& object) {
  if (!spec.contains("attributes")) return;
  const json& attributes = Object(spec, "attributes", where);
  for (auto it = attributes.begin(); it != attributes.end(); ++it) {
    if (!it.value().is_string()) Fail(where, "attribute '" + it.key() + "' must be a string");
    object.Attributes()[it.key()] = it.value().get<std::string>();
  }
}

// A stored file name is a plain name in the vault folder: a download copies it under that same
// name, so a folder part would make two names collide or name a file that was never written.
bool IsVaultName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

class Loader {
 public:
  Loader(const json& root, const std::filesystem::path& base, const std::string& sourceName, KORPLMDatabase& db)
      : _Root(root), _Base(base), _SourceName(sourceName.empty() ? "the product file" : "the product file '" + sourceName + "'"),
        _Db(db) {}

  void Run() {
    if (!_Root.is_object()) Fail("product file", "the top level must be an object");
    ReadProvider();
    ReadTypes();
    ReadVault();
    ReadReferences();
    ReadDocuments();
  }

 private:
  void ReadProvider() {
    _Db.ProviderName = "PLM1";
    _Db.AccessRights = {"EXPORT"};
    if (!_Root.contains("provider")) return;
    const json& provider = Object(_Root, "provider", "product file");
    const std::string where = "provider";
    if (provider.contains("name")) {
      if (provider["name"].is_null()) _Db.ProviderName.reset();
      else _Db.ProviderName = String(provider, "name", where);
    }
    if (provider.contains("publishSupported")) {
      if (!provider["publishSupported"].is_boolean()) Fail(where, "field 'publishSupported' must be true or false");
      _Db.PublishSupported = provider["publishSupported"].get<bool>();
    }
    if (provider.contains("accessRights")) {
      _Db.AccessRights.clear();
      for (const json& right : Array(provider, "accessRights", where)) {
        if (!right.is_string()) Fail(where, "field 'accessRights' must hold strings");
        _Db.AccessRights.insert(right.get<std::string>());
      }
    }
  }

  void ReadTypes() {
    if (!_Root.contains("types")) return;
    const json& types = Array(_Root, "types", "product file");
    for (std::size_t i = 0; i < types.size(); ++i) {
      const std::string where = Item("types", i);
      if (!types[i].is_object()) Fail(where, "must be an object");
      const std::string name = String(types[i], "name", where);
      const std::string base = OptionalString(types[i], "base", where, "");
      if (name.empty()) Fail(where, "field 'name' must not be empty");
      if (_Db.HasType(name)) Fail(where, "type '" + name + "' is declared twice or is built in");
      if (!base.empty() && !_Db.HasType(base))
        Fail(where, "base type '" + base + "' of '" + name + "' is not known (declare bases first)");
      _Db.AddType(name, base, OptionalString(types[i], "ownerAttribute", where, ""));
    }
  }

  // The vault is a folder inside the product file's folder, so that a product file names only
  // files that travel with it: never an absolute path or one that climbs out with `..`.
  void ReadVault() {
    const std::string vault = OptionalString(_Root, "vault", "product file", "vault");
    const std::filesystem::path relative(vault);
    const std::filesystem::path normal = relative.lexically_normal();
    if (relative.has_root_path() || (!normal.empty() && *normal.begin() == ".."))
      Fail("product file", "vault '" + vault + "' of " + _SourceName +
                               " leaves the product file's folder; name a folder inside it, relative to it");
    std::error_code ec;
    _Db.Folder = std::filesystem::weakly_canonical(std::filesystem::absolute(_Base.empty() ? "." : _Base), ec);
    if (ec) Fail("product file", "the folder of " + _SourceName + " cannot be found (" + ec.message() + ")");
    _Db.Vault = _Base / relative;
  }

  void CheckNewId(const std::string& id, const std::string& where) {
    if (id.empty() || id.find('/') != std::string::npos) Fail(where, "field 'id' must be a non-empty name without '/'");
    if (!_Ids.insert(id).second) Fail(where, "identifier '" + id + "' is used twice");
  }

  std::string KnownType(const json& spec, const std::string& where, const char* fallback) {
    const std::string type = fallback ? OptionalString(spec, "type", where, fallback) : String(spec, "type", where);
    if (!_Db.HasType(type)) Fail(where, "type '" + type + "' is not known");
    return type;
  }

  void ReadReferences() {
    if (!_Root.contains("references")) return;
    const json& references = Array(_Root, "references", "product file");
    std::map<std::string, KORPLMReferenceObject*> byId;
    std::map<std::string, std::size_t> indexOf;  // position in the file
    std::vector<std::string> ids;
    std::vector<KORBaseUnknown_var> keep;  // released at the end, the database holds its own
    // First the references themselves, then the instances once every target is known.
    for (std::size_t i = 0; i < references.size(); ++i) {
      const std::string where = Item("references", i);
      const json& spec = references[i];
      StopWhenAsked();
      if (!spec.is_object()) Fail(where, "must be an object");
      const std::string id = String(spec, "id", where);
      CheckNewId(id, where);
      const std::string type = KnownType(spec, where, nullptr);
      if (_Db.IsKindOf(type, KORPLMBuiltinTypes::Document) || _Db.IsKindOf(type, KORPLMBuiltinTypes::GenericDocument))
        Fail(where, "type '" + type + "' is a document type; list it under 'documents'");
      KORSmartPtr<KORPLMReferenceObject> held;
      held.adopt(new KORPLMReferenceObject(id, OptionalString(spec, "name", where, id), type));
      KORPLMReferenceObject* reference = held.get();
      keep.emplace_back(static_cast<KORIPLMComponent*>(reference));
      ReadAttributes(spec, where, *reference);
      if (spec.contains("mesh")) reference->SetMesh(ReadMesh(spec["mesh"], where));
      byId[id] = reference;
      indexOf[id] = i;
      ids.push_back(id);
    }
    std::vector<std::vector<Use>> uses(references.size());
    for (std::size_t i = 0; i < references.size(); ++i) {
      const std::string where = Item("references", i);
      const json& spec = references[i];
      if (!spec.contains("instances")) continue;
      const json& instances = Array(spec, "instances", where);
      for (std::size_t k = 0; k < instances.size(); ++k) {
        const std::string at = where + "." + Item("instances", k);
        if (!instances[k].is_object()) Fail(at, "must be an object");
        const std::string target = String(instances[k], "reference", at);
        if (!byId.count(target)) Fail(at, "reference '" + target + "' is not a reference of this file");
        uses[i].push_back({indexOf[target], String(instances[k], "id", at).size()});
      }
    }
    CheckStructure(ids, uses);
    std::set<std::string> instantiated;
    for (std::size_t i = 0; i < references.size(); ++i) {
      const std::string where = Item("references", i);
      const json& spec = references[i];
      KORPLMReferenceObject* parent = byId[String(spec, "id", where)];
      if (!spec.contains("instances")) continue;
      const json& instances = spec["instances"];
      for (std::size_t k = 0; k < instances.size(); ++k) {
        const std::string at = where + "." + Item("instances", k);
        const json& is = instances[k];
        const std::string id = String(is, "id", at);
        CheckNewId(id, at);
        const std::string target = String(is, "reference", at);
        const std::array<float, 3> position = is.contains("position") ? Vector3(is, "position", at)
                                                                       : std::array<float, 3>{0, 0, 0};
        // Older files have no rotation: the instance is only moved.
        const std::array<float, 3> rotation = is.contains("rotation") ? Vector3(is, "rotation", at)
                                                                       : std::array<float, 3>{0, 0, 0};
        KORSmartPtr<KORPLMInstanceObject> instance;  // released on a refusal below
        instance.adopt(new KORPLMInstanceObject(id, OptionalString(is, "name", at, id),
                                                KnownType(is, at, KORPLMBuiltinTypes::Instance), byId[target],
                                                KORPLMPlacement::FromDegrees(rotation, position)));
        ReadAttributes(is, at, *instance);
        parent->AddInstance(instance.get());
        _Db.Store(instance.get());
        instantiated.insert(target);
      }
    }
    for (std::size_t i = 0; i < references.size(); ++i) _Db.Store(byId[references[i]["id"].get<std::string>()]);
    // Occurrences: every place of a part in the tree of a root reference.
    for (std::size_t i = 0; i < references.size(); ++i) {
      KORPLMReferenceObject* root = byId[references[i]["id"].get<std::string>()];
      if (!instantiated.count(root->Id())) AddOccurrences(*root, root->Id());
    }
  }

  // Cycles, depth and the size of the occurrence tree, found without recursion and before any
  // occurrence is made: a hostile chain or lattice of references is refused in time and memory
  // linear in the file.
  void CheckStructure(const std::vector<std::string>& ids, const std::vector<std::vector<Use>>& uses) {
    const std::size_t n = ids.size();
    enum : unsigned char { Unseen, OnPath, Done };
    std::vector<unsigned char> state(n, Unseen);
    std::vector<std::size_t> depth(n, 0);
    std::vector<std::uint64_t> below(n, 0), bytesBelow(n, 0);  // occurrences and identifier bytes
    std::vector<bool> used(n, false);
    for (const auto& list : uses)
      for (const Use& use : list) used[use.Target] = true;
    struct Frame {
      std::size_t Node, Next;
    };
    std::vector<Frame> stack;
    for (std::size_t start = 0; start < n; ++start) {
      if (state[start] != Unseen) continue;
      stack.push_back({start, 0});
      state[start] = OnPath;
      while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.Next < uses[top.Node].size()) {
          const std::size_t child = uses[top.Node][top.Next++].Target;
          if (state[child] == OnPath) {
            // A long cycle is named by its first references and its length.
            std::string cycle;
            auto from = std::find_if(stack.begin(), stack.end(), [&](const Frame& f) { return f.Node == child; });
            const auto length = static_cast<std::size_t>(stack.end() - from);
            for (std::size_t shown = 0; from != stack.end() && shown < 20; ++from, ++shown) cycle += ids[from->Node] + " -> ";
            if (length > 20) cycle += "... (" + std::to_string(length) + " references) -> ";
            Fail("references", "reference cycle: " + cycle + ids[child]);
          }
          if (state[child] == Unseen) {
            state[child] = OnPath;
            stack.push_back({child, 0});
          }
          continue;
        }
        // Every use below is known: sum them, saturating just above the caps.
        const std::size_t node = top.Node;
        for (const Use& use : uses[node]) {
          depth[node] = std::max(depth[node], depth[use.Target] + 1);
          const std::uint64_t places = Add(1, below[use.Target]);
          below[node] = Add(below[node], places);
          bytesBelow[node] = Add(bytesBelow[node], Add(Multiply(use.IdBytes + 1, places), bytesBelow[use.Target]));
        }
        if (depth[node] > MaxDepth)
          Fail("references", "reference '" + ids[node] + "' has more than " + std::to_string(MaxDepth) +
                                 " levels of instances below it; a product tree is at most " +
                                 std::to_string(MaxDepth) + " levels deep");
        state[node] = Done;
        stack.pop_back();
      }
    }
    std::uint64_t occurrences = 0, bytes = 0;
    for (std::size_t i = 0; i < n; ++i)
      if (!used[i]) {
        occurrences = Add(occurrences, below[i]);
        bytes = Add(bytes, Add(Multiply(ids[i].size(), below[i]), bytesBelow[i]));
      }
    if (occurrences > MaxOccurrences)
      Fail("references", "the product tree has too many occurrences (more than " + std::to_string(MaxOccurrences) + ")");
    if (bytes > MaxOccurrenceIdBytes)
      Fail("references", "the occurrence identifiers of the product tree are too long together (more than " +
                             std::to_string(MaxOccurrenceIdBytes / 1'000'000) + " MB)");
  }

  void AddOccurrences(KORPLMReferenceObject& reference, const std::string& prefix) {
    // Recursion as deep as the tree, which CheckStructure has bounded.
    for (KORPLMInstanceObject* instance : reference.Instances()) {
      const std::string id = prefix + "/" + instance->Id();
      KORSmartPtr<KORPLMOccurrenceObject> occurrence;
      occurrence.adopt(new KORPLMOccurrenceObject(id, instance->Name(), KORPLMBuiltinTypes::Occurrence,
                                                  instance->ResolveReference()));
      occurrence->Attributes() = instance->Attributes();
      _Db.Store(occurrence.get());
      AddOccurrences(*instance->ResolveReference(), id);
    }
  }

  void ReadDocuments() {
    if (!_Root.contains("documents")) return;
    const json& documents = Array(_Root, "documents", "product file");
    for (std::size_t i = 0; i < documents.size(); ++i) {
      const std::string where = Item("documents", i);
      const json& spec = documents[i];
      if (!spec.is_object()) Fail(where, "must be an object");
      const std::string id = String(spec, "id", where);
      CheckNewId(id, where);
      const std::string type = KnownType(spec, where, nullptr);
      if (!_Db.IsKindOf(type, KORPLMBuiltinTypes::Document) && !_Db.IsKindOf(type, KORPLMBuiltinTypes::GenericDocument))
        Fail(where, "type '" + type + "' is not a kind of 'Document' or 'Generic Document'");
      KORSmartPtr<KORPLMDocumentObject> document;
      document.adopt(new KORPLMDocumentObject(id, OptionalString(spec, "name", where, id), type));
      ReadAttributes(spec, where, *document);
      if (spec.contains("files"))
        for (const json& file : Array(spec, "files", where)) {
          if (!file.is_string()) Fail(where, "field 'files' must hold strings");
          const std::string name = file.get<std::string>();
          if (!IsVaultName(name)) Fail(where, "stored file name '" + name + "' must be a plain file name in the vault folder, without a folder part");
          std::filesystem::path realPath;
          const auto place = _Db.PlaceOf(name, realPath);
          if (place == KORPLMDatabase::StoredFilePlace::Missing)
            Fail(where, "stored file '" + name + "' of document '" + id + "' is missing from the vault '" +
                            _Db.Vault.filename().string() + "'");
          if (place == KORPLMDatabase::StoredFilePlace::Outside)
            Fail(where, "stored file '" + name + "' of document '" + id + "' of " + _SourceName + " leads through a link to '" +
                            realPath.string() + "', outside the product file's folder; stored files stay inside it");
          document->Files().push_back(name);
        }
      _Db.Store(document.get());
    }
  }

  const json& _Root;
  std::filesystem::path _Base;
  std::string _SourceName;  // for the sentences of a refused path
  KORPLMDatabase& _Db;
  std::set<std::string> _Ids;
};

}  // namespace

HRESULT KORPLMReadProductFile(const std::string& jsonText, const std::filesystem::path& baseDirectory,
                              std::unique_ptr<KORPLMDatabase>& database, std::string& message,
                              const std::string& sourceName) {
  database.reset();
  message.clear();
  json root;
  std::size_t events = 0;
  const json::parser_callback_t look = [&events](int, json::parse_event_t, json&) {
    if (++events % EventsPerLook == 0) StopWhenAsked();
    return true;
  };
  try {
    root = json::parse(jsonText, look);
  } catch (const Stopped&) {
    message = "product file: reading it was stopped";
    return E_ABORT;
  } catch (const json::exception& e) {
    // Also a number beyond the range of a double, which the parser reports as out of range.
    message = "product file: not valid JSON " + JsonErrorText(e);
    return E_INVALIDARG;
  }
  try {
    auto db = std::make_unique<KORPLMDatabase>();
    Loader(root, baseDirectory, sourceName, *db).Run();
    database = std::move(db);
    return S_OK;
  } catch (const Stopped&) {
    message = "product file: reading it was stopped";
    return E_ABORT;
  } catch (const LoadError& e) {
    message = e.what();
  } catch (const std::exception& e) {
    message = std::string("product file: ") + e.what();
  }
  return E_FAIL;
}
