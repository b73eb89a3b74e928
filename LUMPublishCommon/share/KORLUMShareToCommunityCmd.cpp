// The share command's life: construction from the header arguments, activation with the
// selection checks, the ending, and the error notice every step of the share flow uses.
#include "LUMPublishCommon/share/KORLUMShareToCommunityCmd.h"

#include <LUMPublishCommon/platform/KORAfrCommandHeaderArg.h>
#include <LUMPublishCommon/platform/KORAfrCommandHeaderArgs.h>
#include <LUMPublishCommon/platform/KORAfrCommandHeaderArgsIterator.h>
#include <LUMPublishCommon/platform/KORAfrGetArguments.h>
#include <LUMPublishCommon/platform/KORApplicationFrame.h>
#include <LUMPublishCommon/platform/KORBoxingOfKORListValKORBaseUnknown_var.h>
#include <LUMPublishCommon/platform/KORCAfrComponentServices.h>
#include <LUMPublishCommon/platform/KORDlgNotify.h>
#include <LUMPublishCommon/platform/KORDlgServices.h>
#include <LUMPublishCommon/platform/KORIAdpPLMIdentificator.h>
#include <LUMPublishCommon/platform/KORICAfrComponent.h>
#include <LUMPublishCommon/platform/KORIPLMComponent.h>
#include <LUMPublishCommon/platform/KORListValKORUnicodeString.h>
#include <LUMPublishCommon/platform/KORMsgCatalog.h>
#include <LUMPublishCommon/platform/KORPLMTypeDescriptor.h>
#include <LUMPublishCommon/platform/KORPLMTypeH.h>
#include <LUMPublishCommon/platform/PLMDocImplServices.h>

#include "LUMPublishCommon/webclient/KORLUMQoLoServices.h"

namespace {

constexpr const char* kCatalog = "KORLUMPublishOnLUMCmd";

// Requires S_OK exactly, since S_FALSE is also a success code.
bool IsKindOfType(const KORPLMTypeDescriptor& descriptor, const char* typeName) {
  return descriptor.IsKindOf(KORPLMTypeH(KORString(typeName), KORPLMRepositoryName_Null)) == S_OK;
}

}  // namespace

KORCommand* fctCreateKORLUMShareToCommunityCmd() { return new KORLUMShareToCommunityCmd(); }

KORLUMShareToCommunityCmd::KORLUMShareToCommunityCmd()
    : KORCommand(nullptr, KORString("KORLUMShareToCommunityCmd")), _Alive(std::make_shared<int>(0)) {
  // Missing arguments are no error: the selection list stays empty, CheckSelection accepts that,
  // and the panel opens without an object.
  if (KORAfrCommandHeaderArgs* arguments = KORAfrGetArguments()) {
    if (KORAfrCommandHeaderArgsIterator* iterator = arguments->CreateIterator()) {
      KORAfrCommandHeaderArg argument;
      // The walk ends at the first argument without a value.
      for (HRESULT hr = iterator->First(argument); hr >= 0 && argument.GetValue(); hr = iterator->Next(argument)) {
        // Other arguments are walked over without effect.
        if (argument.GetID() == KORString("SelectionList"))
          KORBoxingOfKORListValKORBaseUnknown_var::Unbox(argument.GetValue(), _SelectionList);
      }
      iterator->Release();
    }
  }
  // Comes last, because activation works on the selection list filled above.
  RequestStatusChange(KORCommandMsgRequestActivation, nullptr);
}

KORLUMShareToCommunityCmd::~KORLUMShareToCommunityCmd() {
  // Ends the shared token first, so that nobody who watches it treats the command as living while
  // its lists are being released.
  _Alive.reset();
  ReleaseLists();
  // Before the other members go: the selection list still holds the selected objects.
  _Preparation.ReleaseServicesAndTemporaryObjects();
}

// The lists must be split before the check, which counts them, and simplification must be set up
// before the panel opens. Both outcomes report the activation as completed.
KORStatusChangeRC KORLUMShareToCommunityCmd::Activate(KORCommand*, KORNotification*) {
  SplitSelection();
  if (!CheckSelection()) {
    // The notice is shown while the command is still alive; only then does it give up its token
    // and ask for its end.
    ShowError(KORString("ErrorSelectionTitle"), KORString("ErrorSelectionMessage"), nullptr, 0);
    _Alive.reset();
    // The destruction is delayed because this method is still running on the object.
    RequestDelayedDestruction();
    return KORStatusChangeRCCompleted;
  }
  // Skipped for a document or an empty selection, where there is no model to simplify.
  if (KORLUMModelPreparation::IsSimplificationProvider() && _Models.Size() > 0) _Preparation.SetUpSimplification();
  OpenPanel();
  return KORStatusChangeRCCompleted;
}

// Sorts the selection into documents and models, where a model is any component that is not of a
// document type. Null entries and objects that are no components are dropped, so they do not count
// in CheckSelection.
void KORLUMShareToCommunityCmd::SplitSelection() {
  // The platform's lists count from 1 to Size().
  for (int i = 1; i <= _SelectionList.Size(); ++i) {
    KORBaseUnknown* object = _SelectionList[i];
    if (!object) continue;
    void* out = nullptr;
    if (object->QueryInterface(IID_KORIPLMComponent, &out) < 0 || !out) continue;
    auto* component = static_cast<KORIPLMComponent*>(out);
    const KORPLMTypeDescriptor descriptor{KORPLMTypeH(component)};
    // The list keeps the query's reference.
    if (IsKindOfType(descriptor, "Generic Document") || IsKindOfType(descriptor, "Document"))
      _Documents.Append(component);
    else
      _Models.Append(component);
  }
}

// Accepts an empty selection, one model, or one document that has exactly one file of a type not
// known to be unsupported.
bool KORLUMShareToCommunityCmd::CheckSelection() {
  // The limit covers both kinds together: one model plus one document makes 2 and is refused.
  if (_Models.Size() + _Documents.Size() >= 2) return false;
  if (_Documents.Size() == 0) return true;
  bool shareable = true;
  KORIPLMComponent* document = _Documents[1];
  // When the document or its identificator cannot be had, there is nothing to check, and the
  // selection passes.
  if (!document) return shareable;
  KORIAdpPLMIdentificator* identificator = nullptr;
  document->GetIdentificator(identificator);
  if (!identificator) return shareable;
  KORListValKORUnicodeString names;
  PLMDocImplServices::ListFileNames(identificator, names);
  // A document without files is refused just like one with several, and names[1] below relies on
  // there being one entry. The identificator has to be released on this early way out too.
  if (names.Size() != 1) {
    identificator->Release();
    return false;
  }
  const KORUnicodeString extension = KORDlgServices::GetFileExtensionName(names[1]);
  // Without the service object the file type stays unchecked and the document passes.
  if (KORLUMQoLoServices* services = KORLUMQoLoServices::Get()) {
    KORUnicodeString mediaType;
    int maxSize = 0;
    // Only a known "not supported" stops here; without the server's list the upload decides.
    if (services->GetInfoFromExtension(extension, mediaType, maxSize) == S_FALSE) shareable = false;
  }
  // Reached by both the accepted and the refused file type, so the identificator is released
  // exactly once on each path.
  identificator->Release();
  return shareable;
}

// Hides the panel rather than destroying it, and ends the command even when no panel is found
// under _PanelName. The answer is S_OK in both cases.
HRESULT KORLUMShareToCommunityCmd::ClosePanel() {
  KORICAfrComponent* panel = nullptr;
  if (KORCAfrComponentServices::KORCAfrGetComponent(_PanelName, panel) >= 0 && panel) {
    panel->SetVisible(0);
    panel->Release();
  }
  // From here on the controller leaves the command alone.
  _Alive.reset();
  // Delayed so that the method, and whoever called it, can still return through a living object.
  RequestDelayedDestruction();
  return S_OK;
}

// Gives back the references that SplitSelection left in the two lists. The destructor calls it, so
// it also has to cope with lists that were never filled.
void KORLUMShareToCommunityCmd::ReleaseLists() {
  KORReleaseAll(_Models);
  KORReleaseAll(_Documents);
}

// Looks up title and message by key in the command's catalog. The parameters go into the message
// only; callers without any pass null and 0, as Activate does.
int KORLUMShareToCommunityCmd::ShowError(const KORString& titleKey, const KORString& messageKey,
                                         const KORUnicodeString* parameters, int parameterCount) {
  KORApplicationFrame* frame = KORApplicationFrame::GetFrame();
  // Without a frame there is no main window to own the dialog, so the notice is dropped. The
  // answer is 1 on every path and does not tell whether anything was shown.
  if (!frame) return 1;
  auto* dialog = new KORDlgNotify(frame->GetMainWindow(), KORString("PublishOnQoLoCmdInvalidSelectionError"),
                                  KORDlgNfyError);
  if (!dialog) return 1;  // the host's object heap answers null when it has no memory
  const KORUnicodeString title = KORMsgCatalog::BuildMessage(KORString(kCatalog), titleKey);
  const KORUnicodeString message =
      KORMsgCatalog::BuildMessage(KORString(kCatalog), messageKey, parameters, parameterCount);
  dialog->DisplayBlocked(message, title);
  // The dialog is not deleted directly; it is left to the host to destroy after this call.
  dialog->RequestDelayedDestruction();
  return 1;
}
