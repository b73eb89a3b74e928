// Identifiers and display names.
#include <LUMPublishCommon/platform/KORNRXNavPLMServices.h>
#include <LUMPublishCommon/platform/KORPLMAliasServices.h>
#include <LUMPublishCommon/platform/KORPLMID.h>

#include "host/plm/KORPLMHostState.h"

HRESULT KORNRXNavPLMServices::GetPLMID(KORIPLMComponent* component, KORPLMID& id, int, int) {
  KORPLMObject* object = component ? KORPLMAsObject(component) : nullptr;
  if (!object) {
    id = KORPLMID();
    return E_INVALIDARG;
  }
  id = KORPLMID(KORString(object->Id()));
  return S_OK;
}

HRESULT KORNRXNavPLMServices::CreateSimpleObj(const KORPLMID& id, KORIPLMComponent*& component) {
  component = nullptr;
  KORPLMDatabase* db = KORPLMCurrentDatabase();
  KORPLMObject* object = db && !id.IsNull() ? db->Find(id.GetText().Str()) : nullptr;
  if (!object) return E_FAIL;
  object->AddRef();
  component = object;
  return S_OK;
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
