/*
 * Supplies the steps that the publish menu entry points share: refusing a null menu, inserting a
 * command starter, making a header available for the editor and collecting the selected
 * components. The derived entry points call these helpers while a menu is displayed and keep the
 * decision about when a command is enabled.
 */
#include "LUMPublishCommon/menus/KORLUMPublishMenuEntryPointBase.h"

#include <LUMPublishCommon/platform/KORAfrPropertyBundle.h>
#include <LUMPublishCommon/platform/KORCommandHeader.h>
#include <LUMPublishCommon/platform/KORFrmEditor.h>
#include <LUMPublishCommon/platform/KORICAfrComponent.h>

#include "LUMPublishCommon/settings/KORLUMPublishServices.h"

namespace {

constexpr int EditorAvailability = 4;

}  // namespace

HRESULT KORLUMPublishMenuEntryPointBase::OnMenuCreated(KORICAfrComponent* menu) {
  if (!menu) return E_FAIL;
  return KORCAfrMenuEntryPointAdapter::OnMenuCreated(menu);
}

HRESULT KORLUMPublishMenuEntryPointBase::InsertCommandStarter(KORICAfrComponent* menu, const KORString& itemName,
                                                              const KORString& headerId) {
  if (!menu) return E_FAIL;
  KORAfrPropertyBundle properties;
  // Ties the starter to its command header by identifier, so the header object itself is not
  // needed here.
  properties.PutKORString("Command", headerId);
  KORICAfrComponent* starter = nullptr;
  unsigned char flag = 0;
  menu->CreateChildComponent(starter, "KORCmdStarter", itemName, KORString(), flag, &properties);
  // The new child comes back with a reference that nobody here needs any longer.
  if (starter) starter->Release();
  return S_OK;
}

void KORLUMPublishMenuEntryPointBase::MakeAvailableForTheEditor(KORCommandHeader& header) {
  // The state is written only when it differs from 1, so repeated displays leave the header alone.
  if (header.GetAvailability(EditorAvailability) != 1) header.SetAvailability(EditorAvailability, 1);
}

// Adds to what the list already holds. The caller starts with an empty list and must release the
// references afterwards.
void KORLUMPublishMenuEntryPointBase::AppendSupportedSelection(KORListPtrKORIPLMComponent& components) {
  if (KORFrmEditor* editor = KORFrmEditor::GetCurrentEditor())
    if (KORCSO* selection = editor->GetCSO()) KORLUMPublishServices::GetSupportedComponentsInCSO(selection, components);
}
