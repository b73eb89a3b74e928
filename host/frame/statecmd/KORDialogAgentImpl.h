#pragma once

#include <LUMPublishCommon/platform/KORDialogAgent.h>

class KORFrmEditor;
class KORStateCommand;

// What the frame keeps for an agent.
struct KORDialogAgent::Impl {
  bool output = false;
  int behaviour = 0;
  KORFrmEditor* editor = nullptr;  // one reference
  // The state command whose states wait for this agent; it holds the agent, not the reverse.
  KORStateCommand* owner = nullptr;
};
