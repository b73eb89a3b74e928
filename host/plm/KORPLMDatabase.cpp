/*
 * Holds a session's types and objects in memory and finds out where a stored file really lies. An
 * object sits both in a map by identifier and in a list in storing order, under one shared
 * reference, so Store and Remove change both. Types are linked by base name: AddType copies the
 * base's kinds so that IsKindOf needs a single lookup, while OwnerAttributeOf climbs the bases
 * when asked.
 */
#include "host/plm/KORPLMDatabase.h"

#include <algorithm>

KORPLMDatabase::KORPLMDatabase() {
  using namespace KORPLMBuiltinTypes;
  AddType(ProductReference, "", OwnerAttribute);
  // Has no owner attribute of its own: OwnerAttributeOf climbs to ProductReference and answers
  // V_owner.
  AddType(Distiller, ProductReference, "");
  AddType(Document, "", OwnerAttribute);
  AddType(GenericDocument, "", OwnerAttribute);
  AddType(Instance, "", OwnerAttribute);
  AddType(Occurrence, "", OwnerAttribute);
}

KORPLMDatabase::~KORPLMDatabase() {
  // Last stored first, so that assemblies go before the parts they use.
  for (auto it = _Order.rbegin(); it != _Order.rend(); ++it) (*it)->Release();
  for (auto& [name, info] : _Types) info.Object->Release();
}

void KORPLMDatabase::AddType(const std::string& name, const std::string& base, const std::string& ownerAttribute) {
  TypeInfo& info = _Types[name];
  info.Base = base;
  info.OwnerAttribute = ownerAttribute;
  info.Kinds = {name};
  if (!base.empty()) {
    auto it = _Types.find(base);  // bases are added first
    // For the distiller type this gives KOR_Distiller_Ref, then NRXReference.
    if (it != _Types.end()) info.Kinds.insert(info.Kinds.end(), it->second.Kinds.begin(), it->second.Kinds.end());
  }
  // Adding a known type again keeps its object, so pointers borrowed from TypeObject stay valid.
  if (!info.Object) info.Object = new KORPLMTypeObject(name);
}

bool KORPLMDatabase::IsKindOf(const std::string& type, const std::string& base) const {
  auto it = _Types.find(type);
  if (it == _Types.end()) return false;
  for (const std::string& kind : it->second.Kinds)
    if (kind == base) return true;
  return false;
}

std::string KORPLMDatabase::OwnerAttributeOf(const std::string& type) const {
  for (std::string current = type; !current.empty();) {
    auto it = _Types.find(current);
    if (it == _Types.end()) break;
    if (!it->second.OwnerAttribute.empty()) return it->second.OwnerAttribute;
    current = it->second.Base;
  }
  return {};
}

KORPLMTypeObject* KORPLMDatabase::TypeObject(const std::string& name) const {
  auto it = _Types.find(name);
  return it == _Types.end() ? nullptr : it->second.Object;
}

KORPLMObject* KORPLMDatabase::Find(const std::string& id) const {
  auto it = _Objects.find(id);
  return it == _Objects.end() ? nullptr : it->second;
}

void KORPLMDatabase::Store(KORPLMObject* object) {
  object->AddRef();
  _Objects[object->Id()] = object;
  _Order.push_back(object);
}

bool KORPLMDatabase::Remove(const std::string& id) {
  auto it = _Objects.find(id);
  if (it == _Objects.end()) return false;
  KORPLMObject* object = it->second;
  _Objects.erase(it);
  _Order.erase(std::find(_Order.begin(), _Order.end(), object));
  // Comes last because it may delete the object, which must be out of both containers by then.
  object->Release();
  return true;
}

std::string KORPLMDatabase::NewIdentifier(const std::string& prefix) {
  std::string id;
  // One counter serves all prefixes and moves on even when a name is taken: if A1 is stored, a new
  // database answers A2 for prefix A.
  do id = prefix + std::to_string(_NextNumber++);
  while (_Objects.count(id));
  return id;
}

KORPLMDatabase::StoredFilePlace KORPLMDatabase::PlaceOf(const std::string& fileName,
                                                       std::filesystem::path& realPath) const {
  std::error_code ec;
  // Resolves links and `..`, and fails when the file does not exist, which counts as missing.
  realPath = std::filesystem::canonical(Vault / fileName, ec);
  if (ec || !std::filesystem::is_regular_file(realPath, ec)) return StoredFilePlace::Missing;
  // Compares the paths as text, so Folder must be a real path too. With Folder /a/b, /a/b/v/x
  // gives v/x and is inside, while /a/c/x gives ../c/x and is outside.
  const std::filesystem::path inside = realPath.lexically_relative(Folder);
  if (inside.empty() || *inside.begin() == "..") return StoredFilePlace::Outside;
  return StoredFilePlace::Inside;
}
