/*
 * Holds an agent's output flag, its behaviour and the editor that was current at construction.
 * SetOutput raises the flag and has the owning state command, if there is one, look at its states
 * again from the main loop; InitializeAcquisition lowers it so the agent can be waited for anew.
 */
#include <LUMPublishCommon/platform/KORDialogAgent.h>
#include <LUMPublishCommon/platform/KORFrmEditor.h>
#include <LUMPublishCommon/platform/KORStateCommand.h>

#include "host/frame/statecmd/KORDialogAgentImpl.h"
#include "host/system/KOREventLoop.h"

KORDialogAgent::KORDialogAgent(const KORString& identifier, int behaviour)
    : KORCommand(nullptr, identifier), _AgentImpl(new Impl) {
  _AgentImpl->behaviour = behaviour;
  _AgentImpl->editor = KORFrmEditor::GetCurrentEditor();
  if (_AgentImpl->editor) _AgentImpl->editor->AddRef();
}

KORDialogAgent::~KORDialogAgent() {
  if (_AgentImpl->editor) _AgentImpl->editor->Release();
  delete _AgentImpl;
}

bool KORDialogAgent::IsOutputSet() const { return _AgentImpl->output; }
void KORDialogAgent::InitializeAcquisition() { _AgentImpl->output = false; }
KORFrmEditor* KORDialogAgent::GetEditor() const { return _AgentImpl->editor; }
int KORDialogAgent::GetBehaviour() const { return _AgentImpl->behaviour; }

// A null answer ends the climb through the levels: here level 0 gives the name and level 1 stops.
const char* KORDialogAgent::GetResourceClass(int level) const { return level <= 0 ? "KORDialogAgent" : nullptr; }
const char* KORDialogAgent::GetResourceFilename(int level) const { return GetResourceClass(level); }
int KORDialogAgent::IsOtherResourceFile(int) const { return 0; }

void KORDialogAgent::SetOutput() {
  _AgentImpl->output = true;
  KORStateCommand* owner = _AgentImpl->owner;
  if (!owner) return;
  // The owner looks at its state again from the loop, at the base level: never inside the call
  // that valued the agent, never inside a synchronous transfer.
  owner->AddRef();
  // The reference taken above keeps the owner alive until this call has run, which then gives it
  // back.
  KOREventLoop::Main().Post([owner] {
    owner->Reevaluate();
    owner->Release();
  });
}
