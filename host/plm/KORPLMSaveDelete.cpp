// Roots bag, save, reporter and delete.
#include <LUMPublishCommon/platform/KORAdpOpenSaveServices.h>
#include <LUMPublishCommon/platform/KOROmbLifeCycleRootsBag.h>
#include <LUMPublishCommon/platform/KORPLMDeleteServices.h>
#include <LUMPublishCommon/platform/KORReporterServices.h>

#include <new>

#include "host/plm/KORPLMHostState.h"

struct KOROmbLifeCycleRootsBag::Impl {
  std::vector<KORBaseUnknown*> Roots;  // one reference each
};

// An allocation failure leaves _Impl null instead of throwing, and the other methods test for
// that: such a bag ignores added roots and reports size 0.
KOROmbLifeCycleRootsBag::KOROmbLifeCycleRootsBag() : _Impl(new (std::nothrow) Impl) {}

KOROmbLifeCycleRootsBag::~KOROmbLifeCycleRootsBag() {
  if (!_Impl) return;
  // Gives back the references AddRoot took, last added first; an object added twice is listed
  // twice and released twice.
  for (auto it = _Impl->Roots.rbegin(); it != _Impl->Roots.rend(); ++it) (*it)->Release();
  delete _Impl;
}

void KOROmbLifeCycleRootsBag::GetRoots(KORListPtrKORBaseUnknown& roots) const {
  if (_Impl)
    for (KORBaseUnknown* object : _Impl->Roots) roots.Append(object);
}

void KOROmbLifeCycleRootsBag::AddRoot(KORBaseUnknown* object) {
  if (!_Impl || !object) return;
  object->AddRef();
  _Impl->Roots.push_back(object);
}

int KOROmbLifeCycleRootsBag::GetSize() const { return _Impl ? static_cast<int>(_Impl->Roots.size()) : 0; }

// Works in two passes, so that a refused object leaves the database untouched: with two new
// objects and one whose identifier is already stored, the answer is E_INVALIDARG and none of the
// three is stored.
HRESULT KORAdpOpenSaveServices::Save(const KORListPtrKORBaseUnknown& objects, void*) {
  KORPLMHostState& s = KORPLMState();
  KORPLMDatabase* db = s.Database.get();
  if (!db || s.FailSave) return E_FAIL;
  if (objects.Size() == 0) return E_INVALIDARG;
  std::vector<KORPLMObject*> toStore;
  // These lists count from 1, so the last element is objects[Size()].
  for (int i = 1; i <= objects.Size(); ++i) {
    KORPLMObject* object = objects[i] ? KORPLMAsObject(objects[i]) : nullptr;
    if (!object || db->Find(object->Id())) return E_INVALIDARG;
    toStore.push_back(object);
  }
  std::vector<std::string> ids;
  for (KORPLMObject* object : toStore) {
    db->Store(object);
    ids.push_back(object->Id());
  }
  KORPLMKeepRecord(s.Records.Saves, std::move(ids));
  return S_OK;
}

HRESULT KORReporterServices::CreateNewReporter(KORIReporter*& reporter) {
  reporter = new KORPLMReporterObject;
  return reporter ? S_OK : E_OUTOFMEMORY;
}

// A refused component does not stop the others. Of three components with the second not stored,
// the first and third are removed, the second is reported and the answer is S_FALSE, which
// SUCCEEDED accepts; a caller must compare with S_OK to notice.
HRESULT KORPLMDeleteServices::RunDelete(const KORListPtrKORIPLMComponent& components,
                                        KORListPtrKORIPLMComponent& deleted, KORIReporter* reporter) {
  KORPLMHostState& s = KORPLMState();
  if (!reporter) return E_INVALIDARG;
  std::vector<std::string> ids;
  HRESULT hr = S_OK;
  for (int i = 1; i <= components.Size(); ++i) {
    KORPLMObject* object = components[i] ? KORPLMAsObject(components[i]) : nullptr;
    // Noted before the check, so the record also names refused objects; null entries have no
    // identifier and are left out.
    if (object) ids.push_back(object->Id());
    if (!object || !s.Database || s.Database->Find(object->Id()) != object->Stored()) {
      reporter->AddMessage(KORUnicodeString(std::string_view("not a stored object: " + (object ? object->Id() : "null"))));
      hr = S_FALSE;
      continue;
    }
    // Must come before Remove, so that the object outlives the database's hold on it and can still
    // be appended.
    object->AddRef();
    KORPLMRecordRelease("delete", object->Id());
    s.Database->Remove(object->Id());
    deleted.Append(object);
  }
  KORPLMKeepRecord(s.Records.Deletes, std::move(ids));
  return hr;
}
