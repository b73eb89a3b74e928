#pragma once
#include <type_traits>

#include "KORCommandDeletion.h"
#include "KORDialogAgent.h"
#include "KORDialogState.h"
#include "KORDiaAction.h"
#include "KORStateCondition.h"

// A command that runs a graph of states. The frame calls BuildGraph when the command starts,
// enters the initial state, values the agents that are clients of the current selection, and
// then takes transitions: from a state with agents once one of them has its output set, from a
// state without agents at once, the first transition whose condition holds (a transition
// without condition always holds). A transition without target state ends the command. A state
// none of whose transitions holds waits: it is looked at again whenever one of the command's
// agents reports (a sub-command ended, an agent valued), and the command ends when it is
// cancelled.
//
// A state command that is an agent of another one (its sub-command) runs when its owner enters
// the state that waits for it, and sets its output when it ends; its owner destroys it with
// KORCommandDeletion. A state command of its own ends through RequestDelayedDestruction.
class ExportedByKORPlatform KORStateCommand : public KORDialogAgent {
 public:
  // `behaviour` and `mode` are kept for the frame; the engine does not read their bits.
  explicit KORStateCommand(const KORString& identifier, int behaviour = 0, int mode = 0);
  ~KORStateCommand() override;

  // Builds the states, agents and transitions. The base builds nothing.
  virtual void BuildGraph();

  // Starts the graph (once; later activations change nothing).
  KORStatusChangeRC Activate(KORCommand* fromClient, KORNotification* notification) override;
  // Stops the graph; a command of its own ends.
  KORStatusChangeRC Cancel(KORCommand* fromClient, KORNotification* notification) override;

  const char* GetResourceClass(int level) const override;
  const char* GetResourceFilename(int level) const override;

  // Name of the state the command is in; empty before it started. Ended() is true once a
  // transition without target state was taken or the command was cancelled.
  KORString GetCurrentStateName() const;
  bool Ended() const;

  // Looks at the current state's transitions again (an agent reported).
  void Reevaluate();

  int GetMode() const;

 protected:
  using Method = bool (KORStateCommand::*)(void*);

  // The initial state, created with `name` on the first call.
  KORDialogState* GetInitialState(const KORString& name);
  KORDialogState* AddDialogState(const KORString& name);
  // `to` null: the transition ends the command.
  void AddTransition(KORDialogState* from, KORDialogState* to, KORStateCondition* condition = nullptr,
                     KORDiaAction* action = nullptr);
  void AddTransition(KORDialogState* from, KORDialogState* to, KORDiaAction* action);

  // Conditions and actions from methods of the derived command (called virtually when the
  // method is virtual). The command owns what these answer.
  template <class C>
  KORStateCondition* Condition(bool (C::*method)(void*), void* data = nullptr) {
    return MakeCondition(static_cast<Method>(method), data, false);
  }
  template <class C>
  KORStateCondition* NotCondition(bool (C::*method)(void*), void* data = nullptr) {
    return MakeCondition(static_cast<Method>(method), data, true);
  }
  KORStateCondition* AndCondition(KORStateCondition* first, KORStateCondition* second);
  // Holds when the agent's output is set; never for a null agent.
  KORStateCondition* IsOutputSetCondition(KORDialogAgent* agent);
  // Only the first method runs; the others are kept for undo and redo, which this frame lacks.
  template <class C>
  KORDiaAction* Action(bool (C::*method)(void*), bool (C::*undo)(void*) = nullptr,
                       bool (C::*redo)(void*) = nullptr, void* data = nullptr) {
    (void)undo;
    (void)redo;
    return MakeAction(static_cast<Method>(method), data);
  }

  // Makes the agent a client of the current selection: valued from it when the command starts.
  void AddCSOClient(KORDialogAgent* agent);

 private:
  friend void KORCommandDeletion(KORCommand* command);
  // Stops the graph for good without asking for a destruction: the owner gives its reference
  // back itself.
  void StopForDeletion();
  // Makes the state the current one and starts the sub-commands it waits for.
  void Enter(KORDialogState& state);
  KORStateCondition* MakeCondition(Method method, void* data, bool negate);
  KORDiaAction* MakeAction(Method method, void* data);

  struct Impl;
  Impl* _Impl;
};
