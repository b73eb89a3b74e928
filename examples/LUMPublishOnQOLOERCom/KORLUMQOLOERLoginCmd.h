#pragma once
#include <LUMPublishCommon/platform/KORStateCommand.h>

class KORLUMQoLoServices;

// The login sub-command of the publish command: one state, left at once through the action that
// logs the client in (CAS, with the logon panel when no session exists yet).
class KORLUMQOLOERLoginCmd : public KORStateCommand {
 public:
  // `connected` is set to whether the client holds a session after the login. The command holds
  // a reference on the client while it lives.
  KORLUMQOLOERLoginCmd(KORLUMQoLoServices& client, bool& connected);
  ~KORLUMQOLOERLoginCmd() override;
  void BuildGraph() override;

 private:
  bool LogIn(void* data);

  KORLUMQoLoServices& _Client;
  bool& _Connected;
};
