// The state-command engine: states, transitions, and the walk from one state to the next.
#include <LUMPublishCommon/platform/KORCSO.h>
#include <LUMPublishCommon/platform/KORFrmEditor.h>
#include <LUMPublishCommon/platform/KORMsgCatalog.h>
#include <LUMPublishCommon/platform/KORPathElement.h>
#include <LUMPublishCommon/platform/KORPathElementAgent.h>
#include <LUMPublishCommon/platform/KORSO.h>
#include <LUMPublishCommon/platform/KORStateCommand.h>

#include <memory>
#include <vector>

#include "host/frame/window/KORFrmJournal.h"
#include "host/frame/statecmd/KORDialogAgentImpl.h"
#include "host/system/KOREventLoop.h"

namespace {

// One edge of the graph, made of borrowed pointers. A null condition always holds and a null
// action does nothing.
struct Transition {
  KORDialogState* from;
  KORDialogState* to;  // null: the end of the command
  KORStateCondition* condition;
  KORDiaAction* action;
};

// A graph whose states never wait would turn forever; no real graph takes this many steps at once.
constexpr int MaxStepsWithoutWaiting = 10000;

// The state entered, with its prompt looked up from the command's own resources down to its
// bases'.
void JournalEntered(const KORStateCommand& command, const KORDialogState& state) {
  std::string entry = "state " + state.GetName().Str();
  for (int level = 0; command.GetResourceFilename(level); ++level) {
    // The first level with a non-empty text wins. For a state "Pick" the key is "Pick.Message", so
    // a derived command can replace the prompt of its base.
    const KORUnicodeString prompt =
        KORMsgCatalog::BuildMessage(command.GetResourceFilename(level), state.GetName().Str() + ".Message");
    if (prompt.GetLengthInChar() > 0) {
      entry += ": " + prompt.Utf8();
      break;
    }
  }
  KORFrmJournal::Add({KORFrmJournal::Kind::Command, command.GetName().Str(), "", entry, 0});
}

}  // namespace

struct KORStateCommand::Impl {
  int behaviour = 0, mode = 0;
  // `started` and `ended` are never reset, so a command runs once. `evaluating` and `again` turn a
  // nested Reevaluate into another round of the outer one.
  bool started = false, ended = false, evaluating = false, again = false;
  // Set by the owner's Enter, and what lets an owned command get past the first test of Activate.
  bool startedByOwner = false;
  // Held by pointer so that a state keeps its address when the vector grows; transitions,
  // `initial` and `current` point to it.
  std::vector<std::unique_ptr<KORDialogState>> states;
  KORDialogState* initial = nullptr;
  KORDialogState* current = nullptr;
  std::vector<Transition> transitions;
  std::vector<std::unique_ptr<KORStateCondition>> conditions;
  std::vector<std::unique_ptr<KORDiaAction>> actions;
  std::vector<KORDialogAgent*> csoClients;  // held by the states or the derived command
};

KORStateCommand::KORStateCommand(const KORString& identifier, int behaviour, int mode)
    : KORDialogAgent(identifier, behaviour), _Impl(new Impl) {
  _Impl->behaviour = behaviour;
  _Impl->mode = mode;
  // Started from the loop once built; a sub-command's request is ignored there, its owner
  // starts it.
  RequestStatusChange(KORCommandMsgRequestActivation);
}

KORStateCommand::~KORStateCommand() {
  // Agents are released by their states; they may outlive the command, so they forget it.
  for (auto& state : _Impl->states)
    for (int i = 1; i <= state->AgentCount(); ++i)
      if (KORDialogAgent* agent = state->GetAgent(i); agent && agent->_AgentImpl->owner == this)
        agent->_AgentImpl->owner = nullptr;
  for (KORDialogAgent* agent : _Impl->csoClients)
    if (agent->_AgentImpl->owner == this) agent->_AgentImpl->owner = nullptr;
  delete _Impl;
}

// With nothing added here there is no initial state, and Activate journals an error and ends the
// command.
void KORStateCommand::BuildGraph() {}

KORStatusChangeRC KORStateCommand::Activate(KORCommand*, KORNotification*) {
  if (_AgentImpl->owner && !_Impl->startedByOwner) return KORStatusChangeRCCompleted;
  // A second activation does nothing, so BuildGraph runs at most once.
  if (_Impl->started || _Impl->ended) return KORStatusChangeRCCompleted;
  _Impl->started = true;
  KORSmartPtr<KORBaseUnknown> hold(this);
  KORFrmJournal::Add({KORFrmJournal::Kind::Command, GetName().Str(), "", "started", 0});
  BuildGraph();
  // Owners are set after BuildGraph, when the agents are known, and before the first state is
  // entered. This is done once: an agent added to a state later gets no owner, and its output does
  // not wake the command.
  for (auto& state : _Impl->states)
    for (int i = 1; i <= state->AgentCount(); ++i) state->GetAgent(i)->_AgentImpl->owner = this;
  for (KORDialogAgent* agent : _Impl->csoClients) agent->_AgentImpl->owner = this;
  if (!_Impl->initial) {
    KORFrmJournal::Add({KORFrmJournal::Kind::Error, GetName().Str(), "", "the command has no initial state", 0});
    _Impl->ended = true;
    // An owned command is left to its owner; only one standing alone asks for its own destruction.
    if (!_AgentImpl->owner) RequestDelayedDestruction();
    return KORStatusChangeRCCompleted;
  }

  Enter(*_Impl->initial);
  // Clients of the current selection start with what is selected.
  KORFrmEditor* editor = GetEditor();
  KORCSO* cso = editor ? editor->GetCSO() : nullptr;
  if (cso && cso->GetSize() > 0) {
    KORSmartPtr<KORSO> selected;
    selected.adopt(new KORSO);
    if (selected) {
      cso->InitElementList();
      while (KORPathElement* path = cso->NextElement()) selected->AddElement(path);
      // Done before the Reevaluate below, so an initial state that waits for a client already
      // satisfied by the selection is left at once.
      for (KORDialogAgent* agent : _Impl->csoClients)
        if (auto* pathAgent = dynamic_cast<KORPathElementAgent*>(agent)) pathAgent->ValuateFromPaths(*selected);
    }
  }
  Reevaluate();
  return KORStatusChangeRCCompleted;
}

KORStatusChangeRC KORStateCommand::Cancel(KORCommand*, KORNotification*) {
  if (_Impl->ended) return KORStatusChangeRCCompleted;
  // Raised first and never lowered: a walk in progress sees it after the current action and stops.
  _Impl->ended = true;
  KORFrmJournal::Add({KORFrmJournal::Kind::Command, GetName().Str(), "", "cancelled", 0});
  if (!_AgentImpl->owner) RequestDelayedDestruction();
  return KORStatusChangeRCCompleted;
}

// Unlike Cancel, this requests no destruction, because KORCommandDeletion releases the command
// right after. `ended` is set even if the command never started, so an activation still waiting in
// the loop does nothing.
void KORStateCommand::StopForDeletion() {
  if (_Impl->started && !_Impl->ended)
    KORFrmJournal::Add({KORFrmJournal::Kind::Command, GetName().Str(), "", "cancelled", 0});
  _Impl->ended = true;
}

const char* KORStateCommand::GetResourceClass(int level) const { return level <= 0 ? "KORStateCommand" : nullptr; }
const char* KORStateCommand::GetResourceFilename(int level) const { return GetResourceClass(level); }

KORString KORStateCommand::GetCurrentStateName() const {
  return _Impl->current ? _Impl->current->GetName() : KORString();
}
bool KORStateCommand::Ended() const { return _Impl->ended; }
int KORStateCommand::GetMode() const { return _Impl->mode; }

// Walks as far as the graph allows without waiting. With A valued, A to B, B without agents and B
// to null, a single call takes both transitions and ends the command.
void KORStateCommand::Reevaluate() {
  if (!_Impl->started || _Impl->ended) return;
  if (_Impl->evaluating) {
    // Reached when an action or condition calls back in. Walking here would move `current` under
    // the outer loop, so that loop is asked for one more round instead.
    _Impl->again = true;
    return;
  }
  KORSmartPtr<KORBaseUnknown> hold(this);  // an action may end the last use of the command
  _Impl->evaluating = true;
  int steps = 0;
  do {
    _Impl->again = false;
    while (!_Impl->ended && _Impl->current) {
      KORDialogState* state = _Impl->current;
      // A state without agents never waits for one. Otherwise a single valued agent is enough; to
      // require several, combine IsOutputSetCondition with AndCondition on the transition.
      bool valued = state->AgentCount() == 0;
      for (int i = 1; i <= state->AgentCount() && !valued; ++i) valued = state->GetAgent(i)->IsOutputSet();
      if (!valued) break;  // waits for its agents
      const Transition* taken = nullptr;
      // The order of AddTransition is the priority: the first edge that holds is taken and later
      // conditions are not asked.
      for (const Transition& t : _Impl->transitions)
        if (t.from == state && (!t.condition || t.condition->Holds())) {
          taken = &t;
          break;
        }
      if (!taken) break;  // none holds: the state waits
      // Counted over the whole call, extra rounds included. Step 10000 is still taken; the next
      // one cancels the command before its action runs.
      if (++steps > MaxStepsWithoutWaiting) {
        KORFrmJournal::Add({KORFrmJournal::Kind::Error, GetName().Str(), "",
                            "its states turn in a circle without waiting; the command stops", 0});
        Cancel(nullptr, nullptr);
        break;
      }
      // Read before the action runs, since an action that adds a transition can move the vector
      // and leave `taken` dangling.
      KORDialogState* target = taken->to;
      // The result is ignored: an action that answers false does not hold back the transition.
      if (taken->action) taken->action->Run();
      // After the action, which can thus still see which agents were valued. Without this, a state
      // entered again would count as valued at once. An output the action itself raises on these
      // agents is lowered too.
      for (int i = 1; i <= state->AgentCount(); ++i) state->GetAgent(i)->InitializeAcquisition();
      if (_Impl->ended) break;  // the action cancelled the command
      if (!target) {
        _Impl->ended = true;
        _Impl->current = nullptr;
        KORFrmJournal::Add({KORFrmJournal::Kind::Command, GetName().Str(), "", "ended", 0});
        // To its owner a finished sub-command is a valued agent, so its output makes the owner
        // look at its state again.
        if (_AgentImpl->owner)
          SetOutput();
        else
          RequestDelayedDestruction();
        break;
      }
      Enter(*target);
    }
  } while (_Impl->again && !_Impl->ended);
  _Impl->evaluating = false;
}

void KORStateCommand::Enter(KORDialogState& state) {
  _Impl->current = &state;
  JournalEntered(*this, state);
  // Sub-commands of the state start from the loop, not inside the walk that entered it.
  for (int i = 1; i <= state.AgentCount(); ++i) {
    auto* sub = dynamic_cast<KORStateCommand*>(state.GetAgent(i));
    // A sub-command is started once, however often its state is entered.
    if (!sub || sub->_Impl->startedByOwner) continue;
    sub->_Impl->startedByOwner = true;
    // Keeps the sub-command alive until the posted call has run, even if its state is gone by
    // then.
    sub->AddRef();
    KOREventLoop::Main().Post([sub] {
      sub->Activate(nullptr, nullptr);
      sub->Release();
    });
  }
}

KORDialogState* KORStateCommand::GetInitialState(const KORString& name) {
  // Only the first name counts: asking for "A" and then "B" answers state A both times.
  if (!_Impl->initial) _Impl->initial = AddDialogState(name);
  return _Impl->initial;
}

KORDialogState* KORStateCommand::AddDialogState(const KORString& name) {
  // Names are not compared, so two calls with one name make two separate states. The command owns
  // them; callers must not delete the result.
  _Impl->states.push_back(std::make_unique<KORDialogState>(name));
  return _Impl->states.back().get();
}

void KORStateCommand::AddTransition(KORDialogState* from, KORDialogState* to, KORStateCondition* condition,
                                    KORDiaAction* action) {
  // An edge without a starting state is dropped, while a null `to` is kept and means the end of
  // the command.
  if (from) _Impl->transitions.push_back({from, to, condition, action});
}

void KORStateCommand::AddTransition(KORDialogState* from, KORDialogState* to, KORDiaAction* action) {
  AddTransition(from, to, nullptr, action);
}

KORStateCondition* KORStateCommand::MakeCondition(Method method, void* data, bool negate) {
  // A null method gives a null condition, which AddTransition treats as one that always holds.
  if (!method) return nullptr;
  _Impl->conditions.push_back(std::make_unique<KORStateCondition>([this, method, data, negate] {
    const bool holds = (this->*method)(data);
    return negate ? !holds : holds;
  }));
  return _Impl->conditions.back().get();
}

KORStateCondition* KORStateCommand::AndCondition(KORStateCondition* first, KORStateCondition* second) {
  // Here a null part makes the whole never hold, the opposite of a null condition on a transition.
  // The second part is not asked when the first fails.
  _Impl->conditions.push_back(std::make_unique<KORStateCondition>(
      [first, second] { return first && second && first->Holds() && second->Holds(); }));
  return _Impl->conditions.back().get();
}

KORStateCondition* KORStateCommand::IsOutputSetCondition(KORDialogAgent* agent) {
  // The flag is read each time the condition is asked, not now. The agent is captured without a
  // reference, so it must live as long as the condition is used.
  _Impl->conditions.push_back(std::make_unique<KORStateCondition>([agent] { return agent && agent->IsOutputSet(); }));
  return _Impl->conditions.back().get();
}

KORDiaAction* KORStateCommand::MakeAction(Method method, void* data) {
  // A null method gives a null action, and the transition is then taken without one.
  if (!method) return nullptr;
  _Impl->actions.push_back(std::make_unique<KORDiaAction>([this, method, data] { return (this->*method)(data); }));
  return _Impl->actions.back().get();
}

void KORStateCommand::AddCSOClient(KORDialogAgent* agent) {
  // No reference is taken and the destructor still reads each client, so someone else must keep it
  // alive until then. Add clients before BuildGraph returns, because owners are set right after
  // it.
  if (agent) _Impl->csoClients.push_back(agent);
}
