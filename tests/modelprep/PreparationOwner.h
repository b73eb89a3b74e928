#pragma once
#include <LUMPublishCommon/platform/KORIPLMComponent.h>
#include <LUMPublishCommon/platform/KORNRXNavPLMServices.h>
#include <LUMPublishCommon/platform/KORPLMID.h>

#include <string>

#include "LUMPublishCommon/modelprep/KORLUMModelPreparation.h"
#include "host/plm/KORPLMSession.h"

// A small owner of the model preparation, doing what a publish command does with it.
struct PreparationOwner {
  explicit PreparationOwner(KORLUMPreparationVariant variant) : Preparation(variant) {}

  // Set-up as the commands run it after their provider check.
  void SetUp() {
    if (KORLUMModelPreparation::IsSimplificationProvider()) Preparation.SetUpSimplification();
  }

  // Simplifies and exports the stored object `id` at `position`; answers the export's result
  // and fills the path and the identifier of what was exported.
  HRESULT Prepare(const std::string& id, int position, std::string& path, std::string& exported) {
    KORIPLMComponent_var component(KORPLMSession::Find(id));
    KORIPLMComponent* toExport = Preparation.SimplifyComponent(component);
    if (!toExport) return E_UNEXPECTED;
    KORPLMID plmId;
    KORNRXNavPLMServices::GetPLMID(toExport, plmId, 0, 0);
    exported = plmId.GetText().Str();
    KORUnicodeString file;
    const HRESULT hr = Preparation.ExportComponent(toExport, position, file);
    path = file.Utf8();
    toExport->Release();
    return hr;
  }

  KORLUMModelPreparation Preparation;
};
