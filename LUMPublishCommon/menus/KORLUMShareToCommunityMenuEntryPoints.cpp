/*
 * Offers the share command in a menu and hands it the selected component. On a display the header
 * is found or created, the selection is read into `_SelectionList`, and the result decides whether
 * the header is enabled. An accepted component is boxed into the header's arguments, where the
 * started command can read it. The list keeps its reference until the next display refills it or
 * the entry point is destroyed.
 */
#include "LUMPublishCommon/menus/KORLUMShareToCommunityMenuEntryPoints.h"

#include <LUMPublishCommon/platform/KORAfrCommandHeaderArgs.h>
#include <LUMPublishCommon/platform/KORApplicationFrame.h>
#include <LUMPublishCommon/platform/KORBoxingOfKORListValKORBaseUnknown_var.h>
#include <LUMPublishCommon/platform/KORCommandHeader.h>
#include <LUMPublishCommon/platform/KORICAfrComponent.h>

#include "LUMPublishCommon/settings/KORLUMPublishServices.h"

namespace {

constexpr const char* HeaderId = "KORLUMShareToCommunityHdr";

}  // namespace

KORLUMShareToCommunityMenuEntryPoints::KORLUMShareToCommunityMenuEntryPoints() = default;

KORLUMShareToCommunityMenuEntryPoints::~KORLUMShareToCommunityMenuEntryPoints() { ReleaseSelectionList(); }

HRESULT KORLUMShareToCommunityMenuEntryPoints::OnMenuDisplayed(KORICAfrComponent* menu) {
  if (!menu) return E_FAIL;
  // While the new user interface is off, or the command is not supported, no header is made or
  // changed and the adapter alone answers.
  if (KORLUMPublishServices::IsPublishNewUI() == 0 || !KORLUMPublishServices::IsPublishCommandSupported())
    return KORCAfrMenuEntryPointAdapter::OnMenuDisplayed(menu);

  if (KORApplicationFrame* frame = KORApplicationFrame::GetFrame()) frame->SetBusyCursor();
  // The handle keeps the menu referenced until the method ends, past the final refresh.
  KORICAfrComponent_var hold(menu);

  const KORString headerId(HeaderId);
  KORCommandHeader* header = KORCommandHeader::GetHeaderFromList(headerId, 0);
  if (!header) {
    // May answer null. The starter and the separator are then left out, and the next display tries
    // again.
    header = CreateCmdHdrArgs(headerId, "LUMPublishCommon", "KORLUMShareToCommunityCmd", nullptr,
                              "KORLUMPublishOnLUMCmd", HeaderResourceModule, InitialHeaderState);
    if (header) {
      // Only the display that made the header inserts its items.
      InsertCommandStarter(menu, headerId, headerId);
      KORICAfrComponent* separator = nullptr;
      unsigned char flag = 0;
      // The separator needs a name of its own beside the starter, which already has the
      // identifier: it becomes "KORLUMShareToCommunityHdrSep".
      KORString separatorName(headerId);
      separatorName += "Sep";
      menu->CreateChildComponent(separator, "KORCmdSeparator", separatorName, headerId, flag, nullptr);
      if (separator) separator->Release();
    }
  }

  if (header) {
    MakeAvailableForTheEditor(*header);
    // Brings `_SelectionList` up to date as well as answering, so the loop below reads the
    // selection of this display.
    if (ComputeSelectionList()) {
      header->MakeAvailable();
      KORListValKORBaseUnknown_var selection;
      for (int i = 1; i <= _SelectionList.Size(); ++i)
        if (_SelectionList[i]) selection.Append(KORBaseUnknown_var(_SelectionList[i]));
      // The argument takes a single object, so the list is boxed into one before it is set.
      const KORBaseUnknown_var boxed = KORBoxingOfKORListValKORBaseUnknown_var::Box(selection);
      if (KORAfrCommandHeaderArgs* args = header->GetArgs()) {
        // Clears what an earlier display left, so the command receives the present selection only.
        args->RemoveAll();
        args->Set("SelectionList", boxed, 0);
        header->MakeAvailable();
        args->Release();
      }
    } else {
      // Arguments of an earlier display stay; the command cannot be started without a selection.
      header->MakeUnavailable();
    }
  }
  menu->RefreshComponent();
  return S_OK;
}

// Zero components or two and more answer false and leave the list empty; with exactly one it stays
// filled for the caller.
bool KORLUMShareToCommunityMenuEntryPoints::ComputeSelectionList() {
  // `AppendSupportedSelection` adds to the list, so without this step the component of the last
  // display would be counted again: one old and one new would make 2 and disable the command.
  ReleaseSelectionList();
  AppendSupportedSelection(_SelectionList);
  if (_SelectionList.Size() == 1) return true;
  ReleaseSelectionList();
  return false;
}

void KORLUMShareToCommunityMenuEntryPoints::ReleaseSelectionList() { KORReleaseAll(_SelectionList); }
