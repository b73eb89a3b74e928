#pragma once
#include <type_traits>

#include "KORCommandDeletion.h"
#include "KORDialogAgent.h"
#include "KORDialogState.h"
#include "KORDiaAction.h"
#include "KORStateCondition.h"

/// @file
/// State commands.

/// @brief A command that runs a graph of states.
///
/// The frame calls BuildGraph when the command starts, enters the initial state, values the agents
/// that are clients of the current selection, and then takes transitions: from a state with agents
/// once one of them has its output set, from a state without agents at once, the first transition
/// whose condition holds (a transition without condition always holds). A transition without target
/// state ends the command. A state none of whose transitions holds waits: it is looked at again
/// whenever one of the command's agents reports (a sub-command ended, an agent valued), and the
/// command ends when it is cancelled.
///
/// A state command that is an agent of another one (its sub-command) runs when its owner enters the
/// state that waits for it, and sets its output when it ends; its owner destroys it with
/// KORCommandDeletion. A state command of its own ends through RequestDelayedDestruction.
/// Conditions and actions run on the interactive thread, from the event loop.
class ExportedByKORPlatform KORStateCommand : public KORDialogAgent {
 public:
  /// @brief Makes the command with one reference, the frame's (or its owner's, for a sub-command).
  /// @param identifier its name.
  /// @param behaviour kept for the frame; the engine does not read its bits.
  /// @param mode kept for the frame.
  explicit KORStateCommand(const KORString& identifier, int behaviour = 0, int mode = 0);
  /// @brief Frees the states, conditions and actions.
  ~KORStateCommand() override;

  /// @brief Builds the states, agents and transitions; the base builds nothing. Called once, when the command starts.
  virtual void BuildGraph();

  /// @brief Starts the graph (once; later activations change nothing).
  /// @param fromClient the command that caused the activation, or null.
  /// @param notification its message, or null.
  /// @return KORStatusChangeRCCompleted.
  KORStatusChangeRC Activate(KORCommand* fromClient, KORNotification* notification) override;
  /// @brief Stops the graph; a command of its own ends.
  /// @param fromClient the command that caused the cancel, or null.
  /// @param notification its message, or null.
  /// @return KORStatusChangeRCCompleted.
  KORStatusChangeRC Cancel(KORCommand* fromClient, KORNotification* notification) override;

  /// @brief The resource class of a level, as KORDialogAgent.
  /// @param level 0 for the class itself.
  /// @return the name, or null above the known levels.
  const char* GetResourceClass(int level) const override;
  /// @brief The resource file of a level, as KORDialogAgent.
  /// @param level 0 for the class itself.
  /// @return the name, or null above the known levels.
  const char* GetResourceFilename(int level) const override;

  /// @brief The state the command is in.
  /// @return its name; empty before it started.
  KORString GetCurrentStateName() const;
  /// @brief Whether the graph ended.
  /// @return true once a transition without target state was taken or the command was cancelled.
  bool Ended() const;

  /// @brief Looks at the current state's transitions again (an agent reported).
  void Reevaluate();

  /// @brief The mode given.
  /// @return it.
  int GetMode() const;

 protected:
  /// The form of condition and action methods: a member of the command taking one untyped argument.
  using Method = bool (KORStateCommand::*)(void*);

  /// @brief The initial state, made with `name` on the first call.
  /// @param name its name.
  /// @return it; the command owns it.
  KORDialogState* GetInitialState(const KORString& name);
  /// @brief Adds a state.
  /// @param name its name.
  /// @return it; the command owns it.
  KORDialogState* AddDialogState(const KORString& name);
  /// @brief Adds a transition; transitions of a state are tried in the order added.
  /// @param from the state it leaves.
  /// @param to the state it enters; null ends the command.
  /// @param condition when it may be taken; null: always. The command takes it over.
  /// @param action what runs when it is taken; null: nothing. The command takes it over.
  void AddTransition(KORDialogState* from, KORDialogState* to, KORStateCondition* condition = nullptr,
                     KORDiaAction* action = nullptr);
  /// @brief Adds a transition without condition.
  /// @param from the state it leaves.
  /// @param to the state it enters; null ends the command.
  /// @param action what runs when it is taken. The command takes it over.
  void AddTransition(KORDialogState* from, KORDialogState* to, KORDiaAction* action);

  /// @brief A condition from a method of the derived command (called virtually when the method is
  ///   virtual). The command owns what it answers.
  /// @tparam C the derived command.
  /// @param method the method; it answers whether the condition holds.
  /// @param data handed to the method.
  /// @return the condition.
  template <class C>
  KORStateCondition* Condition(bool (C::*method)(void*), void* data = nullptr) {
    return MakeCondition(static_cast<Method>(method), data, false);
  }
  /// @brief The negation of a method's answer.
  /// @tparam C the derived command.
  /// @param method the method.
  /// @param data handed to the method.
  /// @return the condition, owned by the command.
  template <class C>
  KORStateCondition* NotCondition(bool (C::*method)(void*), void* data = nullptr) {
    return MakeCondition(static_cast<Method>(method), data, true);
  }
  /// @brief Both conditions.
  /// @param first asked first.
  /// @param second asked only when the first holds.
  /// @return the condition, owned by the command.
  KORStateCondition* AndCondition(KORStateCondition* first, KORStateCondition* second);
  /// @brief Holds when the agent's output is set; never for a null agent.
  /// @param agent the agent.
  /// @return the condition, owned by the command.
  KORStateCondition* IsOutputSetCondition(KORDialogAgent* agent);
  /// @brief An action from a method of the derived command. Only the first method runs; the others
  ///   are kept for undo and redo, which this frame lacks.
  /// @tparam C the derived command.
  /// @param method what runs.
  /// @param undo ignored.
  /// @param redo ignored.
  /// @param data handed to the method.
  /// @return the action, owned by the command.
  template <class C>
  KORDiaAction* Action(bool (C::*method)(void*), bool (C::*undo)(void*) = nullptr,
                       bool (C::*redo)(void*) = nullptr, void* data = nullptr) {
    (void)undo;
    (void)redo;
    return MakeAction(static_cast<Method>(method), data);
  }

  /// @brief Makes an agent a client of the current selection: valued from it when the command starts.
  /// @param agent the agent.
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
