/*
 * Describes classes by name, kind and base, and hands out shared descriptions by class name.
 * fct_RetrieveMetaObject looks in the dictionary's class map first and makes a description only
 * when the name is not there. IsAKindOf follows the base pointers from the description itself up
 * to the one without a base.
 */
#include <LUMPublishCommon/platform/KORMetaClass.h>

#include <cstring>
#include <new>

#include "host/objectmodel/KORObjectDictionaryState.h"

const CLSID CLSID_KORMetaClass = {0x3f5a2c81, 0x94d0, 0x4b6e, {0xa7, 0x12, 0x5e, 0x08, 0xc3, 0x9b, 0x21, 0x6d}};

KORMetaClass::KORMetaClass(const IID& iid, const char* className, const KORMetaClass* base,
                           const KORMetaClass* implementation, int kind)
    : _Iid(iid), _Name(className ? className : ""), _Kind(kind), _Base(base), _Implementation(implementation) {}

// Null strings are stored as empty ones, because a std::string cannot be built from null.
KORMetaClass::KORMetaClass(const char* className, int kind, const KORMetaClass* base, const char* lateType,
                           const char* fwName, std::size_t classSize)
    : _Name(className ? className : ""),
      _Kind(kind),
      _Base(base),
      _LateType(lateType ? lateType : ""),
      _FWName(fwName ? fwName : ""),
      _Size(classSize) {}

void KORMetaClass::SetFWname(const char* fwName) { _FWName = fwName ? fwName : ""; }

// Compares names, not pointers, so a separate description with the same name also matches.
bool KORMetaClass::IsAKindOf(const char* className) const {
  if (!className) return false;
  for (const KORMetaClass* m = this; m; m = m->_Base)
    if (m->_Name == className) return true;
  return false;
}

KORMetaClass* fct_RetrieveMetaObject(const char* className, int kind, const KORMetaClass* base, const char* lateType,
                                     const char* fwName, std::size_t classSize) {
  if (!className || !*className) return nullptr;
  auto& classes = KORDictionary().classes;
  // The first description made for a name wins; the other arguments of later calls are ignored.
  if (const auto it = classes.find(className); it != classes.end()) return it->second;
  // Descriptions outlive every module that holds one: never freed.
  auto* made = new (std::nothrow) KORMetaClass(className, kind, base, lateType, fwName, classSize);
  if (made) classes.emplace(className, made);
  return made;
}
