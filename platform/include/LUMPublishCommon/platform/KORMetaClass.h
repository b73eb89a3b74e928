#pragma once
#include <cstddef>
#include <string>

#include "KORGuid.h"
#include "KORPlatformExport.h"
#include "KORResult.h"

// Class identifier under which interface descriptions are entered in the object dictionary.
extern ExportedByKORPlatform const CLSID CLSID_KORMetaClass;

// A class description of the object model: name, kind, the description of the base, the late
// type the class is attached to and the framework (module family) it belongs to. Descriptions
// live until the process ends; the dictionary finds them by name.
//
// Kinds as modules use them: 1 an implementation reached through a forwarding (TIE) object, 2 an
// extension that implements its interface itself (BOA), 8 an interface.
class ExportedByKORPlatform KORMetaClass {
 public:
  // An interface's description: its identifier, name, base and implementation descriptions.
  KORMetaClass(const IID& iid, const char* className, const KORMetaClass* base, const KORMetaClass* implementation,
               int kind);
  // A class's description (fct_RetrieveMetaObject makes these).
  KORMetaClass(const char* className, int kind, const KORMetaClass* base, const char* lateType, const char* fwName,
               std::size_t classSize);
  KORMetaClass(const KORMetaClass&) = delete;
  KORMetaClass& operator=(const KORMetaClass&) = delete;

  const char* ClassName() const { return _Name.c_str(); }
  // The interface identifier; all zero for a class.
  const IID& ClassId() const { return _Iid; }
  int Kind() const { return _Kind; }
  const KORMetaClass* Base() const { return _Base; }
  const KORMetaClass* Implementation() const { return _Implementation; }
  // "" when the class is attached to no late type.
  const char* LateType() const { return _LateType.c_str(); }
  const char* FWName() const { return _FWName.c_str(); }
  std::size_t ClassSize() const { return _Size; }

  void SetFWname(const char* fwName);
  // True when this class or one of its bases bears the name.
  bool IsAKindOf(const char* className) const;

 private:
  IID _Iid{};
  std::string _Name;
  int _Kind = 0;
  const KORMetaClass* _Base = nullptr;
  const KORMetaClass* _Implementation = nullptr;
  std::string _LateType;
  std::string _FWName;
  std::size_t _Size = 0;
};

// The description of the class of that name: the one made before, else a new one with these
// values. Null for an empty name.
ExportedByKORPlatform KORMetaClass* fct_RetrieveMetaObject(const char* className, int kind, const KORMetaClass* base,
                                                           const char* lateType, const char* fwName,
                                                           std::size_t classSize);

// Enters an interface description (reached through `functionName` of the module `libraryName`,
// null for the module that calls) in the dictionary under its identifier. The pointers and flags
// after the description are kept for the host's own use; this host needs none of them.
ExportedByKORPlatform HRESULT AddDictionary(const IID& iid, const CLSID& clsid, const char* className,
                                            const char* functionName, const char* libraryName, KORMetaClass* meta,
                                            void* reserved1, void* reserved2, int flag1, int flag2, int flag3,
                                            void* reserved3);
