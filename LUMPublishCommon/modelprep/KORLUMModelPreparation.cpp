/*
 * Manages the services and temporary objects behind the simplification of a model.
 * `SetUpSimplification` creates three services in order and configures the generator for the
 * variant, and `IsSimplificationAvailable` tells whether they can be used. Clean-up releases the
 * services first and then deletes the temporary objects from the product data. It can run more
 * than once, because each round leaves null pointers and an empty list.
 */
#include "LUMPublishCommon/modelprep/KORLUMModelPreparation.h"

#include <LUMPublishCommon/platform/KORGet3DFixedAccuracy.h>
#include <LUMPublishCommon/platform/KORIDstAbstractionGenerator.h>
#include <LUMPublishCommon/platform/KORIDstAdvSimplificationServices.h>
#include <LUMPublishCommon/platform/KORIDstSimplificationServices.h>
#include <LUMPublishCommon/platform/KORIReporter.h>
#include <LUMPublishCommon/platform/KORNRXNavConnectionServices.h>
#include <LUMPublishCommon/platform/KORPLMDeleteServices.h>
#include <LUMPublishCommon/platform/KORReporterServices.h>
#include <LUMPublishCommon/platform/KORSysEnvironment.h>

KORLUMModelPreparation::KORLUMModelPreparation(KORLUMPreparationVariant variant) : _Variant(variant) {}

// Finds nothing left to do when the owner has already called the release itself.
KORLUMModelPreparation::~KORLUMModelPreparation() { ReleaseServicesAndTemporaryObjects(); }

void KORLUMModelPreparation::ReleaseServicesAndTemporaryObjects() {
  ReleaseServices();
  DeleteTemporaryObjects();
}

void KORLUMModelPreparation::ReleaseServices() {
  // Each pointer is cleared as it is released, so a later call or set-up does not release it
  // twice. A set-up that stopped halfway is covered too, as each service is tested by itself.
  if (_SimplificationServices) std::exchange(_SimplificationServices, nullptr)->Release();
  if (_AdvSimplificationServices) std::exchange(_AdvSimplificationServices, nullptr)->Release();
  if (_AbstractionGenerator) std::exchange(_AbstractionGenerator, nullptr)->Release();
}

void KORLUMModelPreparation::DeleteTemporaryObjects() {
  if (_TemporaryObjects.Size() == 0) return;
  KORIReporter* reporter = nullptr;
  // The deletion needs a reporter to run with, so it is tried only when one could be created.
  if (KORReporterServices::CreateNewReporter(reporter) >= 0 && reporter) {
    KORListPtrKORIPLMComponent deleted;
    KORPLMDeleteServices::RunDelete(_TemporaryObjects, deleted, reporter);
    // `deleted` is filled by the deletion and holds references of its own, apart from those in
    // `_TemporaryObjects`.
    KORReleaseAll(deleted);
    reporter->Release();
  }
  // Without a reporter they are only released; they stay in the product data.
  KORReleaseAll(_TemporaryObjects);
}

bool KORLUMModelPreparation::IsSimplificationProvider() {
  KORString provider;
  // No connected provider means no simplification; the classic command then builds its graph
  // without that state.
  if (KORNRXNavConnectionServices::GetConnectedProvider(provider) < 0) return false;
  return provider == KORString("PLM1") || (provider == KORString("TST") && KORGetEnv("ODT_DONT_OPEN_URL") != nullptr);
}

void KORLUMModelPreparation::SetUpSimplification() {
  // A second set-up starts again from nothing rather than overwriting what the first one made.
  ReleaseServices();
  // A failure here or in the next two lines ends the set-up without an error code. Services made
  // before it stay in place until the next release, and callers learn the outcome from the
  // pointers and `IsSimplificationAvailable`.
  if (KORCreateDstSimplificationServices(_SimplificationServices) < 0 || !_SimplificationServices) return;
  if (KORCreateDstAdvSimplificationServices(_AdvSimplificationServices) < 0 || !_AdvSimplificationServices) return;
  if (KORCreateDstAbstractionGenerator(_AbstractionGenerator) < 0 || !_AbstractionGenerator) return;
  const bool classic = _Variant == KORLUMPreparationVariant::Classic;
  _AbstractionGenerator->SetGenerationMode(2);
  // The classic variant uses the fixed value 0.2, while the share variant takes the accuracy of
  // the platform.
  _AbstractionGenerator->SetAccuracy(classic ? 0.2f : KORGet3DFixedAccuracy());
  // Set for the classic variant alone; the share variant leaves the generator's name untouched.
  if (classic) _AbstractionGenerator->SetGeneratorName(KORUnicodeString("ZezozazevOdedi"));
  _AbstractionGenerator->SetFlag(0);
}

bool KORLUMModelPreparation::IsSimplificationAvailable(void* data) const {
  // The ratio step needs the advanced services as well.
  return _SimplificationServices && _AdvSimplificationServices && _SimplificationServices->IsAvailable(data);
}
