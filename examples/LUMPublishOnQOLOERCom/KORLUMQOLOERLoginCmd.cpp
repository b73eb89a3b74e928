#include "KORLUMQOLOERLoginCmd.h"

#include <LUMPublishCommon/webclient/KORLUMQoLoServices.h>

KORLUMQOLOERLoginCmd::KORLUMQOLOERLoginCmd(KORLUMQoLoServices& client, bool& connected)
    : KORStateCommand("KORLUMQOLOERLoginCmd"), _Client(client), _Connected(connected) {}

void KORLUMQOLOERLoginCmd::BuildGraph() {
  KORDialogState* login = GetInitialState("LoginState");
  AddTransition(login, nullptr, Action(&KORLUMQOLOERLoginCmd::LogIn));
}

bool KORLUMQOLOERLoginCmd::LogIn(void*) {
  // Login answers success only once the session token is held.
  _Connected = _Client.Login(1) >= 0;
  return true;
}
