#pragma once
#include <filesystem>
#include <map>
#include <unordered_map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/plm/KORPLMObjects.h"

// The in-memory product database of a session: types with their inheritance, the stored objects,
// the vault folder of the documents' files and what the connected provider allows.
class KORPLMDatabase {
 public:
  KORPLMDatabase();
  ~KORPLMDatabase();
  KORPLMDatabase(const KORPLMDatabase&) = delete;
  KORPLMDatabase& operator=(const KORPLMDatabase&) = delete;

  // Types. A type name is known once added; its base must be known before.
  bool HasType(const std::string& name) const { return _Types.count(name) != 0; }
  void AddType(const std::string& name, const std::string& base, const std::string& ownerAttribute);
  bool IsKindOf(const std::string& type, const std::string& base) const;
  std::string OwnerAttributeOf(const std::string& type) const;
  KORPLMTypeObject* TypeObject(const std::string& name) const;  // borrowed, null when unknown

  // Objects, by identifier. Store takes a reference of its own.
  KORPLMObject* Find(const std::string& id) const;
  void Store(KORPLMObject* object);
  // Drops the database's reference; false when no such object.
  bool Remove(const std::string& id);
  const std::vector<KORPLMObject*>& Objects() const { return _Order; }
  std::string NewIdentifier(const std::string& prefix);

  // Where a stored file really is: inside the product file's folder, or missing, or (through an
  // absolute vault, `..` or a symbolic link) somewhere else, which is never read.
  enum class StoredFilePlace { Inside, Missing, Outside };
  StoredFilePlace PlaceOf(const std::string& fileName, std::filesystem::path& realPath) const;

  std::filesystem::path Folder;  // the product file's folder, its real path
  std::filesystem::path Vault;
  std::string SourceName;  // the product file, or "" for a text
  std::string SourceFormat = "product file";  // an imported file's kind: "STEP AP214", "glTF 2.0", ...
  std::string SourceUnits;                    // an imported file's lengths: "millimetres", ...
  std::optional<std::string> ProviderName;
  bool PublishSupported = true;
  std::set<std::string> AccessRights;

 private:
  struct TypeInfo {
    std::string Base, OwnerAttribute;
    std::vector<std::string> Kinds;  // the type itself, then its bases up to the root
    KORPLMTypeObject* Object = nullptr;
  };
  // Hashed: type tests run for every selected object at each menu display.
  std::unordered_map<std::string, TypeInfo> _Types;
  std::map<std::string, KORPLMObject*> _Objects;
  std::vector<KORPLMObject*> _Order;
  int _NextNumber = 1;
};

// The type names every database knows.
namespace KORPLMBuiltinTypes {
inline constexpr const char* ProductReference = "NRXReference";
inline constexpr const char* Distiller = "KOR_Distiller_Ref";
inline constexpr const char* Document = "Document";
inline constexpr const char* GenericDocument = "Generic Document";
inline constexpr const char* Instance = "NRXInstance";
inline constexpr const char* Occurrence = "NRXOccurrence";
inline constexpr const char* OwnerAttribute = "V_owner";
}  // namespace KORPLMBuiltinTypes
