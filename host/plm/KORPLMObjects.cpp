/*
 * Implements the product objects behind the platform's interfaces: what each kind answers to a
 * query, and who keeps whom alive. References hold their instances, while instances and
 * occurrences hold the reference they stand for, each by a counted reference given back in the
 * destructor. The product objects' queries first answer the host's private identifier, then apply
 * the withheld interfaces, and only then offer the public ones. Keep that order, so that the host
 * still reaches an object whose interfaces are withheld.
 */
#include "host/plm/KORPLMObjects.h"

#include <functional>

#include "host/plm/KORPLMHostState.h"

namespace {
// Host-private identifier answering the product object itself: cheaper than a dynamic_cast
// across the library boundary, which compares type names.
const IID IID_KORPLMObjectImpl = {0xc2811c08, 0x4475, 0x4653, {0xa9, 0xc9, 0xa7, 0xf0, 0x29, 0x12, 0x54, 0x1a}};
}  // namespace

// Stores the pointer as a KORPLMObject, the type KORPLMAsObject casts it back to. Storing a
// derived type instead could give a wrong address after the trip through void. The count stays as
// it is, so the pointer must not be released.
bool KORPLMObject::AnswerSelf(const IID& iid, void** out) {
  if (!out || iid != IID_KORPLMObjectImpl) return false;
  *out = this;
  return true;
}

// Hides the component or the navigation interface of the objects listed by identifier; other
// interfaces are still answered. A handle has the identifier of its stored object, so an entry
// applies to both.
bool KORPLMObject::Withholds(const IID& iid, void** out) const {
  const auto& withheld = KORPLMState().WithheldInterfaces;
  if (withheld.empty()) return false;  // the usual case: one test of an empty map per query
  auto it = withheld.find(_Id);
  if (it == withheld.end()) return false;
  const bool hidden = (it->second.Component && iid == KORIPLMComponent::ClassId()) ||
                      (it->second.NavigationEntity && iid == KORIPLMNavEntity::ClassId());
  if (hidden && out) *out = nullptr;
  return hidden;
}

KORPLMObject::KORPLMObject(std::string id, std::string name, std::string typeName)
    : _Id(std::move(id)), _Name(std::move(name)), _TypeName(std::move(typeName)) {}

HRESULT KORPLMObject::QueryInterface(const IID& iid, void** out) {
  if (AnswerSelf(iid, out)) return S_OK;  // no reference added: host-internal lookup
  if (Withholds(iid, out)) return E_NOINTERFACE;
  return KORQueryAs<KORIPLMComponent, KORIPLMNavEntity, KORBaseUnknown>(this, iid, out);
}

unsigned long KORPLMObject::Release() {
  // Recorded before the base class lets go, because that may destroy the object and _Id with it.
  KORPLMRecordRelease("release", _Id);
  return KORIPLMComponent::Release();
}

// The answer for objects without an identificator: null and S_FALSE, which still passes as
// success. Documents override it.
HRESULT KORPLMObject::GetIdentificator(KORIAdpPLMIdentificator*& identificator) {
  identificator = nullptr;
  return S_FALSE;
}

HRESULT KORPLMObject::GetAttributeValues(const KORListValKORUnicodeString& names, KORListValKORUnicodeString& values) {
  HRESULT hr = S_OK;
  for (const KORUnicodeString& name : names) {
    auto it = _Attributes.find(name.Utf8());
    if (it == _Attributes.end()) {
      // An unknown name is left out, with no empty value in its place. Asking for three names of
      // which the second is missing gives two values and S_FALSE, so a caller can't match them by
      // position then.
      hr = S_FALSE;
      continue;
    }
    values.Append(KORUnicodeString(std::string_view(it->second)));
  }
  return hr;
}

KORPLMReferenceObject::~KORPLMReferenceObject() {
  // Gives back what AddInstance took, the last added first. The order shows in the recorded
  // releases.
  for (auto it = _Instances.rbegin(); it != _Instances.rend(); ++it) (*it)->Release();
}

HRESULT KORPLMReferenceObject::QueryInterface(const IID& iid, void** out) {
  if (AnswerSelf(iid, out)) return S_OK;  // no reference added: host-internal lookup
  if (Withholds(iid, out)) return E_NOINTERFACE;
  return KORQueryAs<KORIPLMComponent, KORIPLMNavEntity, KORIPLMNavReference, KORBaseUnknown>(this, iid, out);
}

void KORPLMReferenceObject::AddInstance(KORPLMInstanceObject* instance) {
  instance->AddRef();
  _Instances.push_back(instance);
}

// Counts what is attached to this reference itself, its own mesh before placed pieces. Meshes
// further down the instances are not included, and -1 means there is none here.
long long KORPLMReferenceObject::TriangleCount() const {
  if (_Mesh) return static_cast<long long>(_Mesh->TriangleCount());
  if (_Placed) return static_cast<long long>(_Placed->TriangleCount());
  return -1;
}

// Flattens the structure into one list of meshes with their placements relative to this reference.
// A mesh reached through two instances is listed twice with different placements, both pointing to
// the same mesh data. The recursion has no stop of its own, so the structure must be free of
// cycles.
KORPLMPlacedMeshes KORPLMReferenceObject::PlacedMeshes() const {
  KORPLMPlacedMeshes out;
  // A std::function, because the lambda has to call itself by name.
  std::function<void(const KORPLMReferenceObject&, const KORPLMPlacement&)> walk =
      [&](const KORPLMReferenceObject& reference, const KORPLMPlacement& placement) {
        if (reference._Mesh) out.Pieces.push_back({reference._Mesh, placement});
        if (reference._Placed)
          for (const KORPLMPlacedMesh& piece : reference._Placed->Pieces)
            out.Pieces.push_back({piece.Mesh, piece.Placement.Within(placement)});
        // The instance's placement is set within the one gathered so far, so each level down adds
        // its own move to those above it.
        for (const KORPLMInstanceObject* instance : reference._Instances)
          walk(*const_cast<KORPLMInstanceObject*>(instance)->ResolveReference(), instance->Placement().Within(placement));
      };
  walk(*this, KORPLMPlacement{});
  return out;
}

// `reference` must not be null, as it is used at once. The count taken here keeps it alive as long
// as the instance.
KORPLMInstanceObject::KORPLMInstanceObject(std::string id, std::string name, std::string typeName,
                                           KORPLMReferenceObject* reference, KORPLMPlacement placement)
    : KORPLMObject(std::move(id), std::move(name), std::move(typeName)), _Reference(reference), _Placement(placement) {
  _Reference->AddRef();
}

KORPLMInstanceObject::~KORPLMInstanceObject() { _Reference->Release(); }

HRESULT KORPLMInstanceObject::QueryInterface(const IID& iid, void** out) {
  if (AnswerSelf(iid, out)) return S_OK;  // no reference added: host-internal lookup
  if (Withholds(iid, out)) return E_NOINTERFACE;
  return KORQueryAs<KORIPLMComponent, KORIPLMNavEntity, KORIPLMNavInstance, KORBaseUnknown>(this, iid, out);
}

HRESULT KORPLMInstanceObject::GetInstanceReference(KORIPLMNavReference*& reference) {
  reference = _Reference;
  // The caller gets a reference of its own and has to release it.
  reference->AddRef();
  return S_OK;
}

KORPLMOccurrenceObject::KORPLMOccurrenceObject(std::string id, std::string name, std::string typeName,
                                               KORPLMReferenceObject* reference)
    : KORPLMObject(std::move(id), std::move(name), std::move(typeName)), _Reference(reference) {
  _Reference->AddRef();
}

KORPLMOccurrenceObject::~KORPLMOccurrenceObject() { _Reference->Release(); }

HRESULT KORPLMOccurrenceObject::QueryInterface(const IID& iid, void** out) {
  if (AnswerSelf(iid, out)) return S_OK;  // no reference added: host-internal lookup
  if (Withholds(iid, out)) return E_NOINTERFACE;
  return KORQueryAs<KORIPLMComponent, KORIPLMNavEntity, KORIPLMNavOccurrence, KORBaseUnknown>(this, iid, out);
}

HRESULT KORPLMOccurrenceObject::GetOccurrenceReference(KORIPLMNavReference*& reference) {
  reference = _Reference;
  reference->AddRef();
  return S_OK;
}

// A separate object in front of a stored one. Identifier, name and attributes are copied at
// creation, while the type name is the caller's and may differ from the stored one. The stored
// object is kept alive until the handle goes.
KORPLMObjectHandle::KORPLMObjectHandle(KORPLMObject* stored, std::string typeName)
    : KORPLMObject(stored->Id(), stored->Name(), std::move(typeName)), _Stored(stored) {
  _Stored->AddRef();
  Attributes() = _Stored->Attributes();
}

KORPLMObjectHandle::~KORPLMObjectHandle() { _Stored->Release(); }

HRESULT KORPLMObjectHandle::QueryInterface(const IID& iid, void** out) {
  if (AnswerSelf(iid, out)) return S_OK;  // no reference added: host-internal lookup
  if (Withholds(iid, out)) return E_NOINTERFACE;
  // The handle has no structure of its own, so these queries go to the stored object. The pointer
  // answered belongs to that object, and its count, not the handle's, is the one that changes.
  if (iid == KORIPLMNavReference::ClassId() || iid == KORIPLMNavInstance::ClassId() ||
      iid == KORIPLMNavOccurrence::ClassId())
    return _Stored->QueryInterface(iid, out);
  return KORQueryAs<KORIPLMComponent, KORIPLMNavEntity, KORBaseUnknown>(this, iid, out);
}

HRESULT KORPLMObjectHandle::GetIdentificator(KORIAdpPLMIdentificator*& identificator) {
  return _Stored->GetIdentificator(identificator);
}

HRESULT KORPLMObjectHandle::GetAttributeValues(const KORListValKORUnicodeString& names,
                                               KORListValKORUnicodeString& values) {
  // Answered from the stored object, not from the copy made in the constructor.
  return _Stored->GetAttributeValues(names, values);
}

HRESULT KORPLMDocumentObject::GetIdentificator(KORIAdpPLMIdentificator*& identificator) {
  // Each call makes a new object from the document's identifier.
  identificator = new KORPLMIdentificatorObject(Id());
  return identificator ? S_OK : E_OUTOFMEMORY;
}

HRESULT KORPLMIdentificatorObject::QueryInterface(const IID& iid, void** out) {
  return KORQueryAs<KORIAdpPLMIdentificator, KORBaseUnknown>(this, iid, out);
}

HRESULT KORPLMTypeObject::QueryInterface(const IID& iid, void** out) {
  return KORQueryAs<KORIType, KORBaseUnknown>(this, iid, out);
}

HRESULT KORPLMReporterObject::QueryInterface(const IID& iid, void** out) {
  return KORQueryAs<KORIReporter, KORBaseUnknown>(this, iid, out);
}

KORUnicodeString KORPLMReporterObject::GetMessage(int position) {
  // Positions count from 1: with three messages 1 to 3 are valid, while 0 and 4 give an empty
  // string.
  if (position < 1 || position > GetMessageCount()) return {};
  return _Messages[static_cast<std::size_t>(position - 1)];
}

// Tells the host's own product objects from others: an object that doesn't know the private
// identifier gives null, as a null pointer does. For a handle the answer is the handle, not the
// object stored behind it. The result is borrowed and lives no longer than `object`.
KORPLMObject* KORPLMAsObject(KORBaseUnknown* object) {
  void* out = nullptr;
  return object && object->QueryInterface(IID_KORPLMObjectImpl, &out) == S_OK ? static_cast<KORPLMObject*>(out) : nullptr;
}
