/*
 * Parses the JSON text of a product file and turns it into a filled database, or into a status and
 * a sentence that says what is wrong. KORPLMReadProductFile parses first, then a Loader walks the
 * sections in a fixed order, since later ones look up types, identifiers and folders that earlier
 * ones registered. The small field readers check a value's kind before converting it and throw
 * LoadError with its place in the file, while a stop request throws Stopped. Both are caught in
 * the entry function, which hands out the database only after the whole walk has succeeded.
 */
#include "host/plm/KORPLMProductFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "host/plm/KORPLMDatabase.h"
#include "host/plm/KORPLMProductBuilder.h"
#include "host/system/KORWorkStop.h"

namespace {

using json = nlohmann::json;

// A mesh of a hostile file cannot exhaust memory: far above any real part's triangles.
constexpr std::size_t MaxTrianglesPerMesh = 20'000'000;

// Carries a sentence that already names its place, so the entry function passes it on as it is;
// other exceptions get the prefix "product file: " there.
struct LoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw LoadError(where + ": " + what); }

// The host asked its work to stop (a person's Ctrl-C) while the file was read.
struct Stopped {};
// Stopped does not derive from std::exception, so the handlers for JSON and general errors cannot
// take a stop for a faulty file. It needs its own catch wherever this function may be called.
void StopWhenAsked() {
  if (KORWorkStop::Requested()) throw Stopped{};
}
// A parser's message as a person reads it: "at line 3, column 1: syntax error ..." (where the
// text went wrong) without the library's bracketed code.
std::string JsonErrorText(const json::exception& e) {
  std::string text = e.what();
  // rfind with position 0 is a prefix test. The code + 2 below also drops the "] " that closes the
  // bracket.
  if (const std::size_t code = text.find("] "); text.rfind("[json.exception.", 0) == 0 && code != std::string::npos)
    text.erase(0, code + 2);
  // "parse error " is 12 characters long, so the text goes on from "at line ...". Other library
  // errors carry no such start and are put in parentheses.
  if (text.rfind("parse error ", 0) == 0) return text.substr(12);
  return "(" + text + ")";
}

// Parser events between two looks at the stop: a few milliseconds of parsing.
constexpr std::size_t EventsPerLook = 1u << 16;

// The result points into the parsed document, so it is valid only while that document lives and is
// not changed.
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
  // Only an absent key gives the fallback. A key that is present with null or a number still goes
  // through String and is refused.
  return object.contains(key) ? String(object, key, where) : fallback;
}

double Number(const json& object, const char* key, const std::string& where) {
  const json& value = Field(object, key, where);
  // The kind is tested first because get<double> throws the library's own error on a non-number,
  // which would lose the place in the file.
  if (!value.is_number() || !std::isfinite(value.get<double>()))
    Fail(where, std::string("field '") + key + "' must be a number");
  return value.get<double>();
}

int Integer(const json& object, const char* key, const std::string& where) {
  const json& value = Field(object, key, where);
  // Only whole-number literals pass: 8.0 is stored as a floating-point value and is refused. The
  // upper bound also keeps the triangle products in ReadMesh small enough for 64 bits.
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

// Reads a mesh given either as explicit arrays or as a named shape with parameters. If either
// array is present, the array form is taken and a "shape" field is ignored. Both ways refuse more
// than MaxTrianglesPerMesh triangles before the mesh is filled, and neither returns a mesh without
// triangles.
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
      // The number of values stored so far serves as the counter, so the stop is looked at before
      // the first value and then after every 65536.
      if (mesh->Positions.size() % EventsPerLook == 0) StopWhenAsked();
      if (!p.is_number()) Fail(at, "'positions' must hold numbers");
      mesh->Positions.push_back(p.get<float>());
    }
    for (const json& t : triangles) {
      if (mesh->Indices.size() % EventsPerLook == 0) StopWhenAsked();
      // The positions must be complete by now, as each index is checked against their vertex
      // count. The unsigned test refuses -1 and 1.5 before the conversion could change them; with
      // 4 vertices, 3 passes and 4 fails.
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
    // Counted in 64 bits before anything is built: two factors of at most 1000000 give at most
    // 2e12, which cannot wrap. For example, 5000 segments and 2000 rings make exactly 20000000 and
    // pass; one more ring is refused.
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
    // Twelve triangles per squared division: 10 divisions count as 1200, and 1291 is the largest
    // number that stays within the limit.
    triangles = 12ull * static_cast<std::size_t>(divisions) * static_cast<std::size_t>(divisions);
    if (triangles > MaxTrianglesPerMesh) Fail(at, "too many triangles");
    *mesh = KORPLMShapes::Box(Vector3(spec, "size", at), divisions);
  } else if (shape == "cylinder") {
    const int segments = Integer(spec, "segments", at), stacks = Integer(spec, "stacks", at);
    // Counts one row more than the stacks: 100 segments and 10 stacks make 2 * 100 * 11 = 2200.
    // With 0 stacks the product is still not zero.
    triangles = 2ull * static_cast<std::size_t>(segments) * (static_cast<std::size_t>(stacks) + 1);
    if (triangles > MaxTrianglesPerMesh) Fail(at, "too many triangles");
    *mesh = KORPLMShapes::Cylinder(static_cast<float>(Number(spec, "radius", at)),
                                   static_cast<float>(Number(spec, "height", at)), segments, stacks);
  } else {
    Fail(at, "unknown shape '" + shape + "' (sphere, torus, box, cylinder, or positions and triangles)");
  }
  StopWhenAsked();  // a shape stopped on the way is empty
  // Integer lets 0 through, so an empty index list is what tells here that the parameters gave no
  // shape. The stop is looked at first, or a stopped shape would be reported as bad parameters.
  if (mesh->Indices.empty()) Fail(at, "parameters of the " + shape + " out of range");
  return mesh;
}

std::map<std::string, std::string> ReadAttributes(const json& spec, const std::string& where) {
  std::map<std::string, std::string> out;
  // Attributes are optional, and an absent object gives an empty map. When present, each value
  // must be a string; numbers and booleans are refused rather than converted.
  if (!spec.contains("attributes")) return out;
  const json& attributes = Object(spec, "attributes", where);
  for (auto it = attributes.begin(); it != attributes.end(); ++it) {
    if (!it.value().is_string()) Fail(where, "attribute '" + it.key() + "' must be a string");
    out[it.key()] = it.value().get<std::string>();
  }
  return out;
}

// A stored file name is a plain name in the vault folder: a download copies it under that same
// name, so a folder part would make two names collide or name a file that was never written.
bool IsVaultName(const std::string& name) {
  // Both separators are refused on every platform, so a product file is accepted or refused alike
  // wherever it is read.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// Fills one database from one parsed document. It keeps references to both, so they must outlive
// it. A Loader serves for a single Run, because the identifiers it has seen stay in _Ids and would
// count as duplicates the second time.
class Loader {
 public:
  Loader(const json& root, const std::filesystem::path& base, const std::string& sourceName, KORPLMDatabase& db)
      : _Root(root), _Base(base), _SourceName(sourceName.empty() ? "the product file" : "the product file '" + sourceName + "'"),
        _Db(db) {}

  void Run() {
    if (!_Root.is_object()) Fail("product file", "the top level must be an object");
    // The order matters: references and documents look up types that ReadTypes declared, and
    // documents look for their files after ReadVault has set the folders. The first problem throws
    // and leaves the database partly filled, which the entry function then discards.
    ReadProvider();
    ReadTypes();
    ReadVault();
    ReadReferences();
    ReadDocuments();
  }

 private:
  void ReadProvider() {
    // These defaults hold when the file has no "provider" object, and also for each field the
    // object leaves out.
    _Db.ProviderName = "PLM1";
    _Db.AccessRights = {"EXPORT"};
    if (!_Root.contains("provider")) return;
    const json& provider = Object(_Root, "provider", "product file");
    const std::string where = "provider";
    if (provider.contains("name")) {
      // An explicit null means that there is no provider name, while an absent key keeps the
      // default.
      if (provider["name"].is_null()) _Db.ProviderName.reset();
      else _Db.ProviderName = String(provider, "name", where);
    }
    if (provider.contains("publishSupported")) {
      if (!provider["publishSupported"].is_boolean()) Fail(where, "field 'publishSupported' must be true or false");
      _Db.PublishSupported = provider["publishSupported"].get<bool>();
    }
    if (provider.contains("accessRights")) {
      // A given list replaces the default instead of adding to it, so an empty array leaves no
      // rights at all.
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
      // A base must already be known when its type is added, so the types cannot form a cycle.
      // Even a type naming itself as base fails here, since it is not added until the next step.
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
    // Normalizing first makes a look at the first component enough: "a/../b" becomes "b" and
    // passes, while "a/../../b" becomes "../b" and is refused. This works on the text alone; links
    // on disk come up in ReadDocuments, file by file.
    const std::filesystem::path normal = relative.lexically_normal();
    if (relative.has_root_path() || (!normal.empty() && *normal.begin() == ".."))
      Fail("product file", "vault '" + vault + "' of " + _SourceName +
                               " leaves the product file's folder; name a folder inside it, relative to it");
    std::error_code ec;
    // Made absolute and with links resolved, whereas Vault below keeps the base directory as it
    // was given. An empty base means the current directory.
    _Db.Folder = std::filesystem::weakly_canonical(std::filesystem::absolute(_Base.empty() ? "." : _Base), ec);
    if (ec) Fail("product file", "the folder of " + _SourceName + " cannot be found (" + ec.message() + ")");
    _Db.Vault = _Base / relative;
  }

  void CheckNewId(const std::string& id, const std::string& where) {
    // The slash is reserved because occurrences get their identifiers by joining the names on
    // their path with '/', as in "root/left/bolt". A slash inside a name could make two different
    // paths look the same.
    if (id.empty() || id.find('/') != std::string::npos) Fail(where, "field 'id' must be a non-empty name without '/'");
    // References, instances and documents share this one set, so an instance cannot reuse a
    // document's identifier either. KORPLMBuildStructure relies on the caller for this.
    if (!_Ids.insert(id).second) Fail(where, "identifier '" + id + "' is used twice");
  }

  std::string KnownType(const json& spec, const std::string& where, const char* fallback) {
    // A null fallback makes the field required, as for references and documents; instances pass
    // their built-in type instead. The fallback is looked up like any other type.
    const std::string type = fallback ? OptionalString(spec, "type", where, fallback) : String(spec, "type", where);
    if (!_Db.HasType(type)) Fail(where, "type '" + type + "' is not known");
    return type;
  }

  // Works in two passes, references first and then their instances, so that an instance may name a
  // reference that stands later in the file. Both go into a draft, and no object is made in the
  // database until KORPLMBuildStructure has checked the whole structure.
  void ReadReferences() {
    if (!_Root.contains("references")) return;
    const json& references = Array(_Root, "references", "product file");
    std::map<std::string, std::size_t> indexOf;  // position in the file
    KORPLMProductDraft draft;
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
      KORPLMDraftReference& reference = draft.References.emplace_back();
      reference.Id = id;
      reference.Name = OptionalString(spec, "name", where, id);
      reference.Type = type;
      reference.Attributes = ReadAttributes(spec, where);
      if (spec.contains("mesh")) reference.Mesh = ReadMesh(spec["mesh"], where);
      // Each turn of the loop adds exactly one draft reference or throws, so i is also the
      // position in draft.References that instances need as Parent and Reference.
      indexOf[id] = i;
    }
    for (std::size_t i = 0; i < references.size(); ++i) {
      const std::string where = Item("references", i);
      const json& spec = references[i];
      if (!spec.contains("instances")) continue;
      const json& instances = Array(spec, "instances", where);
      for (std::size_t k = 0; k < instances.size(); ++k) {
        const std::string at = where + "." + Item("instances", k);
        const json& is = instances[k];
        if (!is.is_object()) Fail(at, "must be an object");
        const std::string target = String(is, "reference", at);
        // This finds unknown names only. A reference that contains itself, directly or through
        // others, passes here and is refused as a cycle by KORPLMBuildStructure.
        if (!indexOf.count(target)) Fail(at, "reference '" + target + "' is not a reference of this file");
        const std::string id = String(is, "id", at);
        CheckNewId(id, at);
        const std::array<float, 3> position = is.contains("position") ? Vector3(is, "position", at)
                                                                       : std::array<float, 3>{0, 0, 0};
        // Older files have no rotation: the instance is only moved.
        const std::array<float, 3> rotation = is.contains("rotation") ? Vector3(is, "rotation", at)
                                                                       : std::array<float, 3>{0, 0, 0};
        KORPLMDraftInstance& instance = draft.Instances.emplace_back();
        instance.Parent = i;
        instance.Reference = indexOf[target];
        instance.Id = id;
        instance.Name = OptionalString(is, "name", at, id);
        instance.Type = KnownType(is, at, KORPLMBuiltinTypes::Instance);
        instance.Attributes = ReadAttributes(is, at);
        // The angles are in degrees, about X, then Y, then Z. Without a rotation the matrix is the
        // exact identity, so points are placed by plain additions.
        instance.Placement = KORPLMPlacement::FromDegrees(rotation, position);
      }
    }
    std::string refusal;
    // Thrown directly, because the refusal already begins with "references: " and Fail would put a
    // second place before it.
    if (!KORPLMBuildStructure(draft, _Db, refusal)) throw LoadError(refusal);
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
      // The counterpart of the test in ReadReferences: a type of either document kind is accepted
      // only here, other types only there.
      if (!_Db.IsKindOf(type, KORPLMBuiltinTypes::Document) && !_Db.IsKindOf(type, KORPLMBuiltinTypes::GenericDocument))
        Fail(where, "type '" + type + "' is not a kind of 'Document' or 'Generic Document'");
      KORSmartPtr<KORPLMDocumentObject> document;
      document.adopt(new KORPLMDocumentObject(id, OptionalString(spec, "name", where, id), type));
      document->Attributes() = ReadAttributes(spec, where);
      if (spec.contains("files"))
        for (const json& file : Array(spec, "files", where)) {
          if (!file.is_string()) Fail(where, "field 'files' must hold strings");
          const std::string name = file.get<std::string>();
          // Checked before the name is used to look for a file, so "sub/a.txt" is refused for its
          // form and not reported as missing.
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
      // Reached only when every listed file was found inside the folder. The database keeps its
      // own hold on the document, so the local pointer may let go at the end of the turn.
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

// Answers S_OK with a database, E_INVALIDARG for text that is not JSON, E_ABORT after a stop, and
// E_FAIL when the JSON is sound but its content is refused. With each of these failures the
// database pointer is null and the message is set.
HRESULT KORPLMReadProductFile(const std::string& jsonText, const std::filesystem::path& baseDirectory,
                              std::unique_ptr<KORPLMDatabase>& database, std::string& message,
                              const std::string& sourceName) {
  // Cleared before any work, so a caller that reuses its variables cannot mistake an earlier
  // result for this one.
  database.reset();
  message.clear();
  json root;
  std::size_t events = 0;
  // The parser calls this for its events, and answering true keeps every value. A stop leaves the
  // parser as an exception, so a long text need not be read to its end.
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
    // Handed over only after Run returns. If Run throws, the local pointer destroys the partly
    // filled database and the caller's pointer stays null.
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
