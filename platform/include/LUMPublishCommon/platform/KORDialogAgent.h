#pragma once
#include "KORCommand.h"

/// @file
/// What states of state commands wait for.

class KORFrmEditor;

/// @brief Something a state of a state command waits for: a selection agent, or a sub-command. Its
///   output is set when it has what it waits for (an agent valued, a sub-command ended).
class ExportedByKORPlatform KORDialogAgent : public KORCommand {
 public:
  /// @brief Makes the agent with one reference, its maker's.
  /// @param identifier its name.
  /// @param behaviour kept for the frame; the engine does not read its bits.
  explicit KORDialogAgent(const KORString& identifier, int behaviour = 0);
  /// @brief Reached through Release() or the frame's delayed destruction.
  ~KORDialogAgent() override;

  /// @brief Whether the agent has what it waits for.
  /// @return true once its output is set, until InitializeAcquisition.
  bool IsOutputSet() const;
  /// @brief Clears the output so the agent can be valued again.
  virtual void InitializeAcquisition();

  /// @brief The editor the command was started in (the current one then).
  /// @return it, without a reference; null when there was none.
  KORFrmEditor* GetEditor() const;

  /// @brief A name under which the frame looks up the agent's prompts and messages: level 0 first,
  ///   then the levels of its base classes, until a level answers null.
  /// @param level 0 for the class itself, higher for its bases.
  /// @return the base answers its own class name at level 0 and null above.
  virtual const char* GetResourceClass(int level) const;
  /// @brief The resource file of a level, as GetResourceClass.
  /// @param level 0 for the class itself, higher for its bases.
  /// @return the base answers its own class name at level 0 and null above.
  virtual const char* GetResourceFilename(int level) const;
  /// @brief Whether a level's messages come from a file other than the class's own.
  /// @param level 0 for the class itself, higher for its bases.
  /// @return nonzero when they do; the base answers 0.
  virtual int IsOtherResourceFile(int level) const;

  /// @brief The behaviour word given.
  /// @return it.
  int GetBehaviour() const;

 protected:
  /// @brief Sets the output and tells the state command that uses the agent.
  void SetOutput();

 private:
  friend class KORStateCommand;
  struct Impl;
  Impl* _AgentImpl;
};
