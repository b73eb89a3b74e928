/*
 * A named state and the agents it waits for, each held by one reference from AddAgent until the
 * state is destroyed.
 */
#include <LUMPublishCommon/platform/KORDialogAgent.h>
#include <LUMPublishCommon/platform/KORDialogState.h>

#include <vector>

struct KORDialogState::Impl {
  KORString name;
  std::vector<KORDialogAgent*> agents;  // one reference each
};

KORDialogState::KORDialogState(const KORString& name) : _Impl(new Impl{name, {}}) {}

KORDialogState::~KORDialogState() {
  for (auto it = _Impl->agents.rbegin(); it != _Impl->agents.rend(); ++it) (*it)->Release();
  delete _Impl;
}

const KORString& KORDialogState::GetName() const { return _Impl->name; }

void KORDialogState::AddAgent(KORDialogAgent* agent) {
  if (!agent) return;
  agent->AddRef();
  // No check for duplicates: an agent added twice is listed and held twice.
  _Impl->agents.push_back(agent);
}

int KORDialogState::AgentCount() const { return static_cast<int>(_Impl->agents.size()); }

KORDialogAgent* KORDialogState::GetAgent(int position) const {
  // Positions count from 1: with two agents, 1 and 2 answer an agent, 0 and 3 answer null.
  if (position < 1 || position > AgentCount()) return nullptr;
  return _Impl->agents[static_cast<std::size_t>(position - 1)];
}
