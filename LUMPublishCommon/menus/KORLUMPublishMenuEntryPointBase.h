#pragma once
#include <LUMPublishCommon/LUMPublishCommonExport.h>
#include <LUMPublishCommon/platform/KORCAfrMenuEntryPointAdapter.h>
#include <LUMPublishCommon/platform/KORListPtrKORIPLMComponent.h>
#include <LUMPublishCommon/platform/KORString.h>

class KORCommandHeader;

// What the share and the classic publish menu entry points have in common: the menu's creation,
// the starter they insert, the values their headers are made with and the reading of the
// publishable components of the current selection.
class ExportedByLUMPublishCommon KORLUMPublishMenuEntryPointBase : public KORCAfrMenuEntryPointAdapter {
 public:
  // E_FAIL for a null menu, otherwise the adapter's answer.
  HRESULT OnMenuCreated(KORICAfrComponent* menu) override;

  // Inserts into the menu a command starter named `itemName` that starts `headerId`. E_FAIL for
  // a null menu, S_OK otherwise.
  static HRESULT InsertCommandStarter(KORICAfrComponent* menu, const KORString& itemName, const KORString& headerId);

 protected:
  // The resource module and the initial state of both headers.
  static constexpr const char* HeaderResourceModule = "LUMPublishOnLUMCom";
  static constexpr int InitialHeaderState = 1;

  // Makes the header available for the editor (availability 4 in state 1) when it is not.
  static void MakeAvailableForTheEditor(KORCommandHeader& header);
  // Appends the publishable components of the current selection to `components`, one reference
  // each; nothing without a current editor or selection set.
  static void AppendSupportedSelection(KORListPtrKORIPLMComponent& components);
};
