/*
 * An agent that takes its value from a selection. Element types arrive as class names and are
 * turned into interface identifiers when added; ValuateFromPaths then keeps the paths in which one
 * of them is found, replaces the earlier values and raises the output, which wakes the owning
 * state command.
 */
#include <LUMPublishCommon/platform/KORIPLMComponent.h>
#include <LUMPublishCommon/platform/KORIPLMNavEntity.h>
#include <LUMPublishCommon/platform/KORIPLMNavInstance.h>
#include <LUMPublishCommon/platform/KORIPLMNavOccurrence.h>
#include <LUMPublishCommon/platform/KORIPLMNavReference.h>
#include <LUMPublishCommon/platform/KORPathElement.h>
#include <LUMPublishCommon/platform/KORPathElementAgent.h>
#include <LUMPublishCommon/platform/KORSO.h>

#include <cstring>
#include <vector>

namespace {

// Element types name interfaces by class name. Until the object dictionary describes
// interfaces, the agent knows those of the product data, which is what a selection holds.
const IID* InterfaceNamed(const std::string& name) {
  struct Known {
    const char* (*name)();
    const IID& (*id)();
  };
  static const Known known[] = {
      {&KORIPLMComponent::ClassName, &KORIPLMComponent::ClassId},
      {&KORIPLMNavOccurrence::ClassName, &KORIPLMNavOccurrence::ClassId},
      {&KORIPLMNavInstance::ClassName, &KORIPLMNavInstance::ClassId},
      {&KORIPLMNavReference::ClassName, &KORIPLMNavReference::ClassId},
      {&KORIPLMNavEntity::ClassName, &KORIPLMNavEntity::ClassId},
  };
  for (const Known& k : known)
    if (name == k.name()) return &k.id();
  return nullptr;
}

}  // namespace

struct KORPathElementAgent::Impl {
  std::vector<const IID*> types;
  KORSO* values = nullptr;  // one reference
};

KORPathElementAgent::KORPathElementAgent(const KORString& identifier, const char* elementType, int behaviour)
    : KORDialogAgent(identifier, behaviour), _PathImpl(new Impl) {
  AddElementType(elementType);
}

KORPathElementAgent::~KORPathElementAgent() {
  if (_PathImpl->values) _PathImpl->values->Release();
  delete _PathImpl;
}

void KORPathElementAgent::AddElementType(const char* elementType) {
  if (!elementType) return;
  // An unknown name adds nothing. An agent left without types takes no path, so its valuation
  // answers 0.
  if (const IID* iid = InterfaceNamed(elementType)) _PathImpl->types.push_back(iid);
}

KORSO* KORPathElementAgent::GetListOfValues() const { return _PathImpl->values; }

int KORPathElementAgent::ValuateFromPaths(const KORSO& selection) {
  auto* taken = new KORSO;
  if (!taken) return 0;
  for (int i = 1; i <= selection.GetSize(); ++i) {
    KORPathElement* path = selection.Get(i);
    if (!path) continue;
    for (const IID* iid : _PathImpl->types) {
      if (KORBaseUnknown* found = path->FindInPath(*iid)) {
        // Only the fact that something was found matters, so the reference is given back at once.
        found->Release();
        taken->AddElement(path);
        // One match is enough; going on would add a path that fits two types twice.
        break;
      }
    }
  }
  const int count = taken->GetSize();
  // When nothing fits, the earlier values and the output flag stay as they were.
  if (count == 0) {
    taken->Release();
    return 0;
  }
  // Released only after the selection has been read, so the agent's own list may be passed in as
  // the selection.
  if (_PathImpl->values) _PathImpl->values->Release();
  _PathImpl->values = taken;
  SetOutput();
  return count;
}

// Lowers the output flag only; the values stay readable until the next successful valuation.
void KORPathElementAgent::InitializeAcquisition() { KORDialogAgent::InitializeAcquisition(); }
