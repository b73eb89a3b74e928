/*
 * Turns the host's creation requests into objects. The two menu creators hand a class description,
 * the menu interface's identifier and an instance factory to ToCreateBOA, which does the creating.
 * The controller creator instead finds or makes the controller itself and wraps it in a forwarding
 * object. All three depend on the MetaObject functions of their classes.
 */
#include "LUMPublishCommon/registration/KORLUMExportedCreators.h"

#include <LUMPublishCommon/platform/KORBOA.h>
#include <LUMPublishCommon/platform/KORICAfrComponentController.h>
#include <LUMPublishCommon/platform/KORICAfrMenuEntryPoint.h>
#include <LUMPublishCommon/platform/KORTIEKORICAfrComponentController.h>

#include "LUMPublishCommon/menus/KORLUMPublishMenuEntryPoints.h"
#include "LUMPublishCommon/menus/KORLUMShareToCommunityMenuEntryPoints.h"
#include "LUMPublishCommon/share/KORLUMShareToCommunityController.h"

namespace {

// Instance factories of the BOA extensions: the object model's allocator answers null when no
// memory is obtained, and then nothing is constructed.
KORBaseUnknown* NewPublishMenuEntryPoints() { return new KORLUMPublishMenuEntryPoints; }
// Passed on as a function pointer, so the instance is made only if ToCreateBOA calls it.
KORBaseUnknown* NewShareMenuEntryPoints() { return new KORLUMShareToCommunityMenuEntryPoints; }

}  // namespace

// Both objects are handed on untouched; what they mean for the extension is left to ToCreateBOA.
KORBaseUnknown* CreateBOAKORICAfrMenuEntryPointKORLUMPublishMenuEntryPoints(KORBaseUnknown* object,
                                                                            KORBaseUnknown* secondObject) {
  return ToCreateBOA(object, secondObject, KORLUMPublishMenuEntryPoints::MetaObject(), IID_KORICAfrMenuEntryPoint,
                     &NewPublishMenuEntryPoints);
}

KORBaseUnknown* CreateBOAKORICAfrMenuEntryPointKORLUMShareToCommunityMenuEntryPoints(KORBaseUnknown* object,
                                                                                     KORBaseUnknown* secondObject) {
  // Differs from the creator above only in description and factory; pairing one class's
  // description with the other's factory would register the wrong size and late type for the
  // instance.
  return ToCreateBOA(object, secondObject, KORLUMShareToCommunityMenuEntryPoints::MetaObject(),
                     IID_KORICAfrMenuEntryPoint, &NewShareMenuEntryPoints);
}

KORBaseUnknown* CreateTIEKORICAfrComponentControllerKORLUMShareToCommunityController(KORBaseUnknown* object,
                                                                                     KORBaseUnknown*) {
  // Without a class description no controller is made or wrapped.
  if (!KORLUMShareToCommunityController::MetaObject()) return nullptr;
  KORLUMShareToCommunityController* controller = nullptr;
  if (object) {
    controller = dynamic_cast<KORLUMShareToCommunityController*>(object);
    if (!controller) return nullptr;
    // This reference balances the Release further down, so an existing controller and a new one
    // can share the same ending.
    controller->AddRef();
  } else {
    controller = new KORLUMShareToCommunityController(nullptr);
    if (!controller) return nullptr;
  }
  // Stays null if no forwarding object is made, and that null is then the answer.
  KORICAfrComponentController* tie = nullptr;
  KORCreateTIEKORICAfrComponentController(controller, tie);
  controller->Release();  // the forwarding object holds its own reference
  return tie;
}

int LUMPublishCommonModuleMarker() { return 1; }
