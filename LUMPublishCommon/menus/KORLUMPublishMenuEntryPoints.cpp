/*
 * Refreshes the classic publish header each time a menu is displayed and inserts a starter for it.
 * The header is looked up by identifier and created when it is not found, then its state is set
 * from the current selection. This happens only while the new user interface is off and the
 * publish command is supported; otherwise the display goes to the adapter unchanged.
 */
#include "LUMPublishCommon/menus/KORLUMPublishMenuEntryPoints.h"

#include <LUMPublishCommon/platform/KORAfrCommandHeaderArgs.h>
#include <LUMPublishCommon/platform/KORBoxingOfKORUnicodeString.h>
#include <LUMPublishCommon/platform/KORCommandHeader.h>
#include <LUMPublishCommon/platform/KORICAfrComponent.h>

#include "LUMPublishCommon/settings/KORLUMPublishServices.h"

namespace {

// Used both as the identifier of the header and as the name of its starter in the menu.
constexpr const char* HeaderId = "KORLUMPublishOnQOLOERCmdHdr";

}  // namespace

KORLUMPublishMenuEntryPoints::KORLUMPublishMenuEntryPoints() = default;
KORLUMPublishMenuEntryPoints::~KORLUMPublishMenuEntryPoints() = default;

HRESULT KORLUMPublishMenuEntryPoints::OnMenuDisplayed(KORICAfrComponent* menu) {
  if (!menu) return E_FAIL;
  // The share entry point tests the user interface setting the other way round, so for a given
  // setting at most one of the two commands is put into the menu.
  if (KORLUMPublishServices::IsPublishNewUI() != 0 || !KORLUMPublishServices::IsPublishCommandSupported())
    return KORCAfrMenuEntryPointAdapter::OnMenuDisplayed(menu);

  KORICAfrComponent_var component(menu);
  const KORString headerId(HeaderId);
  // A header made by an earlier display is found here again, so creation is needed only when the
  // list has none.
  KORCommandHeader* header = KORCommandHeader::GetHeaderFromList(headerId, 0);
  if (!header)
    header = CreateCmdHdrArgs(headerId, "LUMPublishOnQOLOERCom", "KORLUMPublishOnQOLOERCmd", nullptr,
                              "KORLUMPublishHeader", HeaderResourceModule, InitialHeaderState);
  if (header) {
    header->SetVisibility(1);
    MakeAvailableForTheEditor(*header);
    // Decided anew at each display, because the selection may have changed since the header was
    // made.
    if (HasSupportedSelection())
      header->MakeAvailable();
    else
      header->MakeUnavailable();
    // The community is chosen by the command that the header starts; this is its placeholder.
    if (KORAfrCommandHeaderArgs* args = header->GetArgs()) {
      args->Set("CommunityID", KORBoxingOfKORUnicodeString::Box(KORUnicodeString("Community id")), 0);
      args->Release();
    }
  }
  // The starter refers to the header by identifier, so it is inserted even when no header could be
  // made.
  InsertCommandStarter(component, headerId, headerId);
  if (component) component->RefreshComponent();
  return S_OK;
}

bool KORLUMPublishMenuEntryPoints::HasSupportedSelection() {
  KORListPtrKORIPLMComponent components;
  AppendSupportedSelection(components);
  // The count must be taken before the release, which empties the list. The components serve only
  // to be counted, so no reference outlives this method.
  const int count = components.Size();
  KORReleaseAll(components);
  return count >= 1;
}
