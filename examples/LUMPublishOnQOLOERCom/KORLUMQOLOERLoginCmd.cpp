/*
 * Logs a web-service client in as a step of a state command and hands the result back through a
 * bool the caller owns. BuildGraph hangs the login on the transition out of the initial state, so
 * constructing the command logs nobody in. Both the client and the flag are held by reference, so
 * the flag must outlive the command.
 */
#include "KORLUMQOLOERLoginCmd.h"

#include <LUMPublishCommon/platform/KORApplicationFrame.h>
#include <LUMPublishCommon/platform/KORDlgNotify.h>
#include <LUMPublishCommon/platform/KORMsgCatalog.h>
#include <LUMPublishCommon/webclient/KORLUMQoLoServices.h>

KORLUMQOLOERLoginCmd::KORLUMQOLOERLoginCmd(KORLUMQoLoServices& client, bool& connected)
    : KORStateCommand("KORLUMQOLOERLoginCmd"), _Client(client), _Connected(connected) {
  // Paired with the Release in the destructor.
  _Client.AddRef();
}

KORLUMQOLOERLoginCmd::~KORLUMQOLOERLoginCmd() { _Client.Release(); }

void KORLUMQOLOERLoginCmd::BuildGraph() {
  KORDialogState* login = GetInitialState("LoginState");
  AddTransition(login, nullptr, Action(&KORLUMQOLOERLoginCmd::LogIn));
}

bool KORLUMQOLOERLoginCmd::LogIn(void*) {
  // Login answers success only once the session token is held.
  _Connected = _Client.Login(1) >= 0;
  // Without a session the publish command ends without a notice of its own: say why here.
  if (!_Connected) {
    if (KORApplicationFrame* frame = KORApplicationFrame::GetFrame()) {
      if (auto* notice = new KORDlgNotify(frame->GetMainWindow(), "LoginFailed", KORDlgNfyError | KORDlgNfyOK)) {
        const KORString catalog("KORLUMPublishOnQOLOERCmd");
        notice->DisplayBlocked(
            KORMsgCatalog::BuildMessage(catalog, "ErrorLoginMessage", nullptr, 0, "_ErrorLoginMessage_"),
            KORMsgCatalog::BuildMessage(catalog, "ErrorLoginTitle", nullptr, 0, "_ErrorLoginTitle_"));
        notice->RequestDelayedDestruction();
      }
    }
  }
  // True even after a failed login: the outcome travels through _Connected.
  return true;
}
