// Identifiers and display names.
#include <LUMPublishCommon/platform/KORNRXNavPLMServices.h>
#include <LUMPublishCommon/platform/KORPLMAliasServices.h>
#include <LUMPublishCommon/platform/KORPLMID.h>

#include "host/plm/KORPLMHostState.h"

HRESULT KORNRXNavPLMServices::GetPLMID(KORIPLMComponent* component, KORPLMID& id, int, int) {
  KORPLMObject* object = component ? KORPLMAsObject(component) : nullptr;
  // Covers a null component and one that is not an object of this host; the output is cleared so
  // that no earlier identifier stays in it.
  if (!object) {
    id = KORPLMID();
    return E_INVALIDARG;
  }
  id = KORPLMID(KORString(object->Id()));
  return S_OK;
}

HRESULT KORNRXNavPLMServices::CreateSimpleObj(const KORPLMID& id, KORIPLMComponent*& component) {
  // Cleared first, so that the caller finds null after each failure below.
  component = nullptr;
  KORPLMHostState& s = KORPLMState();
  KORPLMDatabase* db = s.Database.get();
  // No open database, a null identifier and an unknown one all end as a null object and E_FAIL.
  KORPLMObject* object = db && !id.IsNull() ? db->Find(id.GetText().Str()) : nullptr;
  if (!object || s.FailCreateSimpleObj) return E_FAIL;
  // The handle keeps the stored object alive by a reference of its own. Its type name can be
  // replaced through CreatedObjectType.
  component = new KORPLMObjectHandle(object, s.CreatedObjectType.value_or(object->TypeName()));
  return component ? S_OK : E_OUTOFMEMORY;
}

HRESULT KORPLMAliasServices::GetPLMDisplayName(KORIPLMComponent* component, KORUnicodeString& name, int) {
  KORPLMObject* object = component ? KORPLMAsObject(component) : nullptr;
  if (!object) {
    name.Clear();
    return E_INVALIDARG;
  }
  name = KORUnicodeString(std::string_view(object->Name()));
  return S_OK;
}
