// What the module enters in the host's object dictionary. Static initialisers of this file run
// when the host loads the library, before it calls any function of the module, and in the order
// of their definitions here: the five entries first, the trace channel last.
#include <LUMPublishCommon/platform/KORFillDictionary.h>
#include <LUMPublishCommon/platform/KORICAfrComponentController.h>
#include <LUMPublishCommon/platform/KORICAfrMenuEntryPoint.h>
#include <LUMPublishCommon/platform/KORMetaClass.h>

#include "LUMPublishCommon/registration/KORLUMExportedCreators.h"
#include "LUMPublishCommon/registration/KORLUMQoloTrace.h"
#include "LUMPublishCommon/menus/KORLUMPublishMenuEntryPoints.h"
#include "LUMPublishCommon/menus/KORLUMShareToCommunityMenuEntryPoints.h"
#include "LUMPublishCommon/share/KORLUMShareToCommunityCmd.h"
#include "LUMPublishCommon/share/KORLUMShareToCommunityController.h"
#include "LUMPublishCommon/webclient/KORILUMQoLoServicesCB.h"

namespace {

constexpr int kEntryFlag = 1;

bool RegisterModule() {
  KORFillDictionary(IID_KORILUMQoLoServicesCB, CLSID_KORMetaClass, KORILUMQoLoServicesCB::MetaObject(), nullptr);
  KORFillDictionary(KORLUMPublishMenuEntryPoints::MetaObject(), KORICAfrMenuEntryPoint::MetaObject(),
                    &CreateBOAKORICAfrMenuEntryPointKORLUMPublishMenuEntryPoints, nullptr, kEntryFlag);
  KORFillDictionary("KORLUMShareToCommunityCmd", &fctCreateKORLUMShareToCommunityCmd);
  KORFillDictionary(KORLUMShareToCommunityController::MetaObject(), KORICAfrComponentController::MetaObject(),
                    &CreateTIEKORICAfrComponentControllerKORLUMShareToCommunityController, nullptr, kEntryFlag);
  KORFillDictionary(KORLUMShareToCommunityMenuEntryPoints::MetaObject(), KORICAfrMenuEntryPoint::MetaObject(),
                    &CreateBOAKORICAfrMenuEntryPointKORLUMShareToCommunityMenuEntryPoints, nullptr, kEntryFlag);
  return true;
}

const bool registered = RegisterModule();

}  // namespace

KORTrace KORLUMQoloTrace("KORLUMQoloTrace", "Traces for DidudiduradarEzodi Web Services", 0, "STDERR", 1024);
