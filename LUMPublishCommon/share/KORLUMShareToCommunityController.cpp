// The share panel's controller: the page's notifications and the panel's events, turned into
// calls on the share command.
#include "LUMPublishCommon/share/KORLUMShareToCommunityController.h"

#include <LUMPublishCommon/platform/KORApplicationFrame.h>
#include <LUMPublishCommon/platform/KORBinary.h>
#include <LUMPublishCommon/platform/KORBoxingOfKORBinary.h>
#include <LUMPublishCommon/platform/KORCAfrComponentControllerArg.h>
#include <LUMPublishCommon/platform/KORDlgNotify.h>
#include <LUMPublishCommon/platform/KORMsgCatalog.h>
#include <LUMPublishCommon/platform/KOROmxAny.h>
#include <LUMPublishCommon/platform/KOROmxJson.h>
#include <LUMPublishCommon/platform/KOROmxKeyString.h>
#include <LUMPublishCommon/platform/KOROmxUTF8String.h>

#include "LUMPublishCommon/share/KORLUMPageNotification.h"
#include "LUMPublishCommon/share/KORLUMShareToCommunityCmd.h"

namespace {

// The payload as a JSON object; what does not parse stays an empty map, so its keys read as
// absent.
KOROmxAny ParsePayload(const KORUnicodeString& payload) {
  KOROmxAny root;
  root.MakeEmptyMap();
  KOROmxJson().parse(KOROmxUTF8String(payload), root);
  return root;
}

// An absent key and an empty text read alike: both give an empty string, and the callee decides
// what that means. StartUpload, for one, counts an empty server or community as missing.
KORUnicodeString StringMember(const KOROmxAny& map, const char* key) {
  KOROmxAny value;
  if (map.MapGetValue(KOROmxKeyString(key), value) < 0) return KORUnicodeString();
  return value.GetString();
}

}  // namespace

// The token is taken while the command can still be asked for it. A null command gives an empty
// weak pointer, which counts as expired from the start, so no event leads to a call.
KORLUMShareToCommunityController::KORLUMShareToCommunityController(KORLUMShareToCommunityCmd* command)
    : _Command(command), _CommandAlive(command ? command->AliveToken() : std::weak_ptr<void>()) {}

KORLUMShareToCommunityController::~KORLUMShareToCommunityController() { _Command = nullptr; }

// The token is tested before the pointer is followed, because the controller may outlive the
// command and _Command then points at a destroyed object. Take the pointer from here anew for each
// call and do not keep it: a call such as ClosePanel ends the command.
KORLUMShareToCommunityCmd* KORLUMShareToCommunityController::LiveCommand() const {
  if (!_Command || _CommandAlive.expired()) return nullptr;
  return _Command->IsAKindOf(KORCommand::ClassName()) ? _Command : nullptr;
}

HRESULT KORLUMShareToCommunityController::HandleEvent(KORCAfrComponentControllerArg* event) {
  if (!event) return E_FAIL;
  const KORString id = event->GetEventID();
  if (id == KORString("JavaScriptNotification")) {
    const KORListValKORBaseUnknown_var arguments = event->GetEventArguments();
    // Positions in this list start at 1, so arguments[1] is the first argument; the size is tested
    // before it, so an empty list is not read.
    if (arguments.Size() == 0 || !arguments[1]) return S_OK;
    KORBinary bytes;
    KORBoxingOfKORBinary::Unbox(arguments[1], bytes);
    // The bytes are taken with their length, so no closing null byte is needed after them.
    const KORUnicodeString text(reinterpret_cast<const char*>(bytes.getArray()),
                                static_cast<std::size_t>(bytes.getLength()));
    if (text.IsEmpty()) return S_OK;
    KORLUMPageNotification notification = KORLUMSplitPageNotification(text);
    DispatchNotification(std::move(notification.Name), std::move(notification.Payload));
    return S_OK;
  }
  if (id == KORString("PanelClosed")) {
    CloseCommand();
    return S_OK;
  }
  if (id == KORString("NavigationError")) {
    CloseCommand();
    return E_FAIL;
  }
  return S_OK;
}

// Once the token has expired no call is made, so a PanelClosed event that follows a CancelShare
// passes without effect.
HRESULT KORLUMShareToCommunityController::CloseCommand() {
  if (KORLUMShareToCommunityCmd* command = LiveCommand()) command->ClosePanel();
  return S_OK;
}

// Names must match exactly; an unknown one is passed over with S_OK. The payload is decoded before
// the live command is asked for. For example, StartUpload with
// {"platform_instance":"p","community_id":"42"} calls the command with "p", "42" and an empty
// content type, because the missing key reads as empty.
HRESULT KORLUMShareToCommunityController::DispatchNotification(KORUnicodeString name, KORUnicodeString payload) {
  if (name == KORUnicodeString("CancelShare")) {
    if (KORLUMShareToCommunityCmd* command = LiveCommand()) command->ClosePanel();
  } else if (name == KORUnicodeString("StartUpload")) {
    const KOROmxAny map = ParsePayload(payload);
    const KORUnicodeString platform = StringMember(map, "platform_instance");
    const KORUnicodeString community = StringMember(map, "community_id");
    const KORUnicodeString contentType = StringMember(map, "content_type");
    // The result goes no further; for missing values StartUpload has by then called the page's
    // uploadDone with three empty strings itself.
    if (KORLUMShareToCommunityCmd* command = LiveCommand()) command->StartUpload(platform, community, contentType);
  } else if (name == KORUnicodeString("PlatformChange")) {
    const KOROmxAny map = ParsePayload(payload);
    const KORUnicodeString platform = StringMember(map, "platform_instance");
    if (KORLUMShareToCommunityCmd* command = LiveCommand()) command->ChangePlatform(platform);
  } else if (name == KORUnicodeString("ContentCreated")) {
    // The page's result is shown even when the command has ended; only the call on it is skipped.
    const KOROmxAny map = ParsePayload(payload);
    KORUnicodeString message;
    KOROmxAny success;
    if (map.MapGetValue(KOROmxKeyString("success"), success) >= 0 && !success.GetBoolean())
      message = StringMember(map, "message");
    // The page's own text only tells success from failure; the notice says it in our words.
    const KORUnicodeString text =
        message.IsEmpty() ? KORMsgCatalog::BuildMessage(KORString("KORLUMPublishOnLUMCmd"),
                                                        KORString("PublicationSucceededMessage"), nullptr, 0,
                                                        KORUnicodeString("_PublicationSucceededMessage_"))
                          : KORMsgCatalog::BuildMessage(KORString("KORLUMPublishOnLUMCmd"),
                                                        KORString("PublicationFailedMessage"), nullptr, 0,
                                                        KORUnicodeString("_PublicationFailedMessage_"));
    ShowResult(text);
    // The command is looked up after the notice, not before it, because it may have ended while
    // the notice stood open.
    if (KORLUMShareToCommunityCmd* command = LiveCommand()) command->ClosePanel();
  }
  return S_OK;
}

void KORLUMShareToCommunityController::ShowResult(const KORUnicodeString& text) {
  KORApplicationFrame* frame = text.IsEmpty() ? nullptr : KORApplicationFrame::GetFrame();
  if (!frame) return;
  auto* dialog = new KORDlgNotify(frame->GetMainWindow(), KORString("Notif"), KORDlgNfyInformation | KORDlgNfyOK);
  if (!dialog) return;  // the host's object heap answers null when it has no memory
  dialog->DisplayBlocked(text, KORUnicodeString("Information"));
  // The dialog is not deleted here; the host is asked to destroy it later.
  dialog->RequestDelayedDestruction();
}
