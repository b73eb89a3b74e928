// Filtering of the current selection into publishable product components.
#include <LUMPublishCommon/platform/KORCSO.h>
#include <LUMPublishCommon/platform/KORCkeObjectTypeAccessProtectedServices.h>
#include <LUMPublishCommon/platform/KORCkePLMNavPublicServices.h>
#include <LUMPublishCommon/platform/KORIPLMComponent.h>
#include <LUMPublishCommon/platform/KORIPLMNavInstance.h>
#include <LUMPublishCommon/platform/KORIPLMNavOccurrence.h>
#include <LUMPublishCommon/platform/KORIPLMNavReference.h>
#include <LUMPublishCommon/platform/KORIType.h>
#include <LUMPublishCommon/platform/KORPLMTypeDescriptor.h>
#include <LUMPublishCommon/platform/KORPLMTypeH.h>
#include <LUMPublishCommon/platform/KORPathElement.h>

#include "LUMPublishCommon/settings/KORLUMPublishServices.h"

namespace {

// Answers null for a null object or an interface it does not support. A non-null answer carries a
// reference that the caller must release.
template <class Interface>
Interface* Query(KORBaseUnknown* object) {
  void* out = nullptr;
  if (!object || object->QueryInterface(Interface::ClassId(), &out) < 0) return nullptr;
  return static_cast<Interface*>(out);
}

// A failed check counts as "not a product", so the selected object is left out rather than
// reported as an error.
bool IsProductReference(KORIPLMComponent* component) {
  KORIType* knowledgeType = nullptr;
  KORCkePLMNavPublicServices::RetrieveKnowledgeType(KORString("NRXReference"), knowledgeType);
  bool supports = false;
  const HRESULT hr = KORCkeObjectTypeAccessProtectedServices::DoesObjectSupportsType(component, knowledgeType, supports);
  if (knowledgeType) knowledgeType->Release();
  return hr >= 0 && supports;
}

bool IsDocument(KORIPLMComponent* component) {
  const KORPLMTypeDescriptor descriptor{KORPLMTypeH(component)};
  // Compared with S_OK because S_FALSE is a success code too and would pass a ">= 0" test.
  return descriptor.IsKindOf(KORPLMTypeH(KORString("Generic Document"), KORPLMRepositoryName_Null)) == S_OK ||
         descriptor.IsKindOf(KORPLMTypeH(KORString("Document"), KORPLMRepositoryName_Null)) == S_OK;
}

}  // namespace

// Tries the object as a reference, then as an occurrence, then as an instance. If none of these
// leads to a reference, the object itself is taken as the component.
HRESULT KORLUMPublishServices::GetReference(KORBaseUnknown* object, KORIPLMComponent*& component) {
  component = nullptr;
  if (!object) return E_INVALIDARG;
  KORIPLMNavReference* reference = Query<KORIPLMNavReference>(object);
  if (!reference) {
    if (KORIPLMNavOccurrence* occurrence = Query<KORIPLMNavOccurrence>(object)) {
      // The reference fetched here outlives the occurrence, which is released at once; the
      // instance branch works alike.
      occurrence->GetOccurrenceReference(reference);
      occurrence->Release();
    } else if (KORIPLMNavInstance* instance = Query<KORIPLMNavInstance>(object)) {
      instance->GetInstanceReference(reference);
      instance->Release();
    }
  }
  void* out = nullptr;
  if (reference) {
    // Once a reference is found its own result is final: if it is no component, the failure is
    // returned and the object itself is not tried.
    const HRESULT hr = reference->QueryInterface(KORIPLMComponent::ClassId(), &out);
    component = hr >= 0 ? static_cast<KORIPLMComponent*>(out) : nullptr;
    reference->Release();
    return hr;
  }
  // Also reached when an occurrence or instance gave no reference.
  const HRESULT hr = object->QueryInterface(KORIPLMComponent::ClassId(), &out);
  if (hr < 0) return hr;
  component = static_cast<KORIPLMComponent*>(out);
  // S_FALSE is still a success, so callers that test "hr < 0" accept this component as well.
  return S_FALSE;
}

// Objects that cannot be resolved or are not accepted are skipped silently, so S_OK with no new
// entries is a normal outcome. Repeats are not checked here: two occurrences of one reference give
// two entries.
HRESULT KORLUMPublishServices::GetSupportedComponentsInCSO(KORCSO* selection, KORListPtrKORIPLMComponent& components) {
  if (!selection) return E_FAIL;
  if (selection->GetSize() == 0) return S_OK;
  selection->InitElementList();
  while (KORPathElement* element = selection->NextElement()) {
    // A component in the path wins; the occurrence is looked for only when there is none.
    KORBaseUnknown* found = element->FindInPath(KORIPLMComponent::ClassId());
    if (!found) found = element->FindInPath(KORIPLMNavOccurrence::ClassId());
    if (!found) continue;
    KORIPLMComponent* component = nullptr;
    const HRESULT hr = GetReference(found, component);
    if (hr < 0 || !component) {
      found->Release();
      continue;
    }
    // Product references pass in both interfaces, documents only when the web panel is the publish
    // interface.
    const bool accepted = IsProductReference(component) || (IsPublishNewUI() == 1 && IsDocument(component));
    if (accepted) {
      // The list gets a reference of its own, because the local one is released below for accepted
      // and rejected components alike. Whoever owns the list must release its entries.
      component->AddRef();
      components.Append(component);
    }
    component->Release();
    found->Release();
  }
  return S_OK;
}
