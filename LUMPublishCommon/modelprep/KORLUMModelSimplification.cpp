// Simplification of one component into a temporary distiller reference.
#include <LUMPublishCommon/platform/KORAdpOpenSaveServices.h>
#include <LUMPublishCommon/platform/KORIDstAbstractionGenerator.h>
#include <LUMPublishCommon/platform/KORIDstAdvSimplificationServices.h>
#include <LUMPublishCommon/platform/KORListPtrKORBaseUnknown.h>
#include <LUMPublishCommon/platform/KORNRXNavPLMServices.h>
#include <LUMPublishCommon/platform/KOROmbLifeCycleRootsBag.h>
#include <LUMPublishCommon/platform/KORPLMExtendedNavigationUnlocker.h>
#include <LUMPublishCommon/platform/KORPLMID.h>
#include <LUMPublishCommon/platform/KORPLMTypeDescriptor.h>
#include <LUMPublishCommon/platform/KORPLMTypeH.h>

#include <optional>

#include "LUMPublishCommon/modelprep/KORLUMModelPreparation.h"
#include "LUMPublishCommon/settings/KORLUMPublishServices.h"

namespace {

// Both uses compare the exact type name, so IsDistiller answers false for a type merely derived
// from this one.
constexpr const char* DistillerType = "KOR_Distiller_Ref";

bool IsDistiller(KORIPLMComponent* component) {
  KORString name;
  // The descriptor is asked for the component's own type name; nothing walks up the type
  // hierarchy.
  KORPLMTypeDescriptor(KORPLMTypeH(component)).GetTypeName(name);
  return name == KORString(DistillerType);
}

}  // namespace

// The share variant follows the configured mode, while the classic one keeps 0.5 whatever the
// setting says. Mode 2, for example, gives 0.5 and mode 0 gives -1, which Simplified takes as
// "generate the abstraction but do not reduce it".
double KORLUMModelPreparation::RatioStep() const {
  if (_Variant == KORLUMPreparationVariant::Classic) return 0.5;
  switch (KORLUMPublishServices::GetSimplifiedMode()) {
    case 1: return 0.1;
    case 2: return 0.5;
    case 3: return 0.75;
    default: return -1;  // mode 0: generation only
  }
}

// The caller gets one reference to release whichever object comes back. Any failure in Simplified
// ends in the original component, so a non-null input never yields null.
KORIPLMComponent* KORLUMModelPreparation::SimplifyComponent(KORIPLMComponent* component) {
  if (!component) return nullptr;
  KORIPLMComponent* simplified = nullptr;
  if (_AbstractionGenerator) {
    if (_Variant == KORLUMPreparationVariant::Share) {
      const double ratio = RatioStep();
      // A distiller reference is already simplified.
      if (!IsDistiller(component)) simplified = Simplified(component, ratio);
    } else {
      // The unlocker is a local of this branch, so it stays in force for the whole Simplified call
      // and ends before the fallback below. The share branch runs without one.
      const KORPLMExtendedNavigationUnlocker unlocker(0);
      simplified = Simplified(component, RatioStep());
    }
  }
  if (simplified) return simplified;
  component->AddRef();
  return component;
}

// Works in three steps: generate an abstraction, reduce it by the ratio, then save it and reopen
// it by its identifier. A null answer makes SimplifyComponent fall back to the original.
KORIPLMComponent* KORLUMModelPreparation::Simplified(KORIPLMComponent* component, double ratio) {
  KORBaseUnknown_var result;
  KOROmbLifeCycleRootsBag roots;
  if (_AbstractionGenerator->GenerateAbstraction(KORIPLMComponent_var(component), result, roots, 0) < 0) return nullptr;
  if (!_AdvSimplificationServices) return nullptr;
  // A negative ratio, as RatioStep gives for mode 0, skips only the reduction.
  if (ratio >= 0) {
    unsigned char keepBorders = 1;
    int reserved = 0;
    // Its outcome does not matter: an unreduced abstraction is still lighter than the product.
    _AdvSimplificationServices->SimplifyByRatio(result, ratio, keepBorders, reserved);
  }
  if (!result) return nullptr;
  void* out = nullptr;
  if (result->QueryInterface(KORIPLMComponent::ClassId(), &out) < 0 || !out) return nullptr;
  auto* simplified = static_cast<KORIPLMComponent*>(out);

  KORListPtrKORBaseUnknown created;
  roots.GetRoots(created);
  // With no roots, or when the save fails, the block is skipped: the unsaved abstraction is
  // returned and is not entered in _TemporaryObjects.
  if (created.Size() >= 1 && KORAdpOpenSaveServices::Save(created, nullptr) >= 0) {
    // Continue with the stored object, which the command deletes again when it ends.
    KORPLMID id;
    // The identifier must be read before the release below, because it is the only link to the
    // stored object afterwards.
    KORNRXNavPLMServices::GetPLMID(simplified, id, 0, 0);
    simplified->Release();
    simplified = nullptr;
    KORNRXNavPLMServices::CreateSimpleObj(id, simplified);
    // Only a distiller reference enters the deletion list, so a component of another type is not
    // deleted by mistake. The extra reference belongs to the list; the first one goes to the
    // caller.
    if (simplified && IsDistiller(simplified)) {
      simplified->AddRef();
      _TemporaryObjects.Append(simplified);
    }
  }
  return simplified;
}
