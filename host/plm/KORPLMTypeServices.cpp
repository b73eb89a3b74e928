// Type handles, descriptors and the knowledge-type services.
#include <LUMPublishCommon/platform/KORCkeObjectTypeAccessProtectedServices.h>
#include <LUMPublishCommon/platform/KORCkePLMNavPublicServices.h>
#include <LUMPublishCommon/platform/KORPLMTypeDescriptor.h>
#include <LUMPublishCommon/platform/KORPLMTypeH.h>

#include <new>

#include "host/plm/KORPLMHostState.h"

struct KORPLMTypeH::Impl {
  std::string Name;  // empty: not valid
};

namespace {

// An unknown name and an absent database both give the empty string, which is the mark of an
// invalid handle.
std::string KnownTypeOrEmpty(const std::string& name) {
  KORPLMDatabase* db = KORPLMCurrentDatabase();
  return db && db->HasType(name) ? name : std::string();
}

}  // namespace

// A null component, or one KORPLMAsObject gives no object for, leaves the name empty and so the
// handle invalid.
KORPLMTypeH::KORPLMTypeH(KORIPLMComponent* component) : _Impl(new (std::nothrow) Impl) {
  KORPLMObject* object = component ? KORPLMAsObject(component) : nullptr;
  if (_Impl && object) _Impl->Name = KnownTypeOrEmpty(object->TypeName());
}

KORPLMTypeH::KORPLMTypeH(const KORString& typeName, const char*) : _Impl(new (std::nothrow) Impl) {
  if (_Impl) _Impl->Name = KnownTypeOrEmpty(typeName.Str());
}

// Each handle owns its own Impl, so every destructor can delete without regard to other copies.
KORPLMTypeH::KORPLMTypeH(const KORPLMTypeH& other) : _Impl(new (std::nothrow) Impl) {
  if (_Impl && other._Impl) *_Impl = *other._Impl;
}

KORPLMTypeH& KORPLMTypeH::operator=(const KORPLMTypeH& other) {
  if (this != &other && _Impl && other._Impl) *_Impl = *other._Impl;
  return *this;
}

KORPLMTypeH::~KORPLMTypeH() { delete _Impl; }

// Looks the name up again on each call, so a handle that was valid turns invalid once the current
// database is gone or lacks the type.
bool KORPLMTypeH::IsValid() const { return _Impl && !_Impl->Name.empty() && !KnownTypeOrEmpty(_Impl->Name).empty(); }

KORString KORPLMTypeH::GetName() const { return IsValid() ? KORString(_Impl->Name) : KORString(); }

HRESULT KORPLMTypeH::GetIType(KORIType*& type) const {
  type = nullptr;
  if (!IsValid()) return E_FAIL;
  // IsValid has just found a current database, so the pointer needs no check here. The caller
  // receives its own reference and must release it.
  type = KORPLMCurrentDatabase()->TypeObject(_Impl->Name);
  type->AddRef();
  return S_OK;
}

struct KORPLMTypeDescriptor::Impl {
  // A copy of the handle, so the descriptor may outlive the one it was made from.
  KORPLMTypeH Type;
};

KORPLMTypeDescriptor::KORPLMTypeDescriptor(const KORPLMTypeH& type) : _Impl(new (std::nothrow) Impl{type}) {}

KORPLMTypeDescriptor::~KORPLMTypeDescriptor() { delete _Impl; }

HRESULT KORPLMTypeDescriptor::GetTypeName(KORString& name) const {
  name = _Impl ? _Impl->Type.GetName() : KORString();
  // GetName answers an empty string for an invalid type, so emptiness doubles as the failure test.
  return name.IsEmpty() ? E_FAIL : S_OK;
}

HRESULT KORPLMTypeDescriptor::IsKindOf(const KORPLMTypeH& other) const {
  if (!_Impl || !_Impl->Type.IsValid() || !other.IsValid()) return E_FAIL;
  // S_FALSE is a success code too, so callers must compare with S_OK; SUCCEEDED would also accept
  // "not a kind of".
  return KORPLMCurrentDatabase()->IsKindOf(_Impl->Type.GetName().Str(), other.GetName().Str()) ? S_OK : S_FALSE;
}

bool KORPLMTypeObject::IsSubTypeOf(KORIType* other) {
  KORPLMDatabase* db = KORPLMCurrentDatabase();
  return db && other && db->IsKindOf(_Name, other->GetName().Str());
}

HRESULT KORCkePLMNavPublicServices::RetrieveKnowledgeType(const KORString& typeName, KORIType*& type) {
  type = nullptr;
  KORPLMDatabase* db = KORPLMCurrentDatabase();
  KORPLMTypeObject* found = db ? db->TypeObject(typeName.Str()) : nullptr;
  if (!found) return E_FAIL;
  // The reference is added for the caller, who must release it; on failure the caller gets null
  // and owes nothing.
  found->AddRef();
  type = found;
  return S_OK;
}

KORUnicodeString KORCkePLMNavPublicServices::GetOwnerAttributeName(KORIType* type) {
  KORPLMDatabase* db = KORPLMCurrentDatabase();
  if (!db || !type) return {};
  return KORUnicodeString(std::string_view(db->OwnerAttributeOf(type->GetName().Str())));
}

HRESULT KORCkeObjectTypeAccessProtectedServices::DoesObjectSupportsType(KORBaseUnknown* object, KORIType* type,
                                                                        bool& supports) {
  // Cleared first, so a failed call never reports support; an unrelated type gives S_OK with
  // false.
  supports = false;
  KORPLMDatabase* db = KORPLMCurrentDatabase();
  KORPLMObject* product = object ? KORPLMAsObject(object) : nullptr;
  if (!db || !product || !type) return E_INVALIDARG;
  supports = db->IsKindOf(product->TypeName(), type->GetName().Str());
  return S_OK;
}
