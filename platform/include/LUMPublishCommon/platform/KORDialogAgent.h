#pragma once
#include "KORCommand.h"

class KORFrmEditor;

// Something a state of a state command waits for: a selection agent, or a sub-command. Its
// output is set when it has what it waits for (an agent valued, a sub-command ended).
class ExportedByKORPlatform KORDialogAgent : public KORCommand {
 public:
  explicit KORDialogAgent(const KORString& identifier, int behaviour = 0);
  ~KORDialogAgent() override;

  bool IsOutputSet() const;
  // Clears the output so the agent can be valued again.
  virtual void InitializeAcquisition();

  // The editor the command was started in (the current one then); null when there was none.
  // No reference for the caller.
  KORFrmEditor* GetEditor() const;

  // Names under which the frame looks up the agent's prompts and messages: level 0 first, then
  // the levels of its base classes, until a level answers null. The base answers its own class
  // name at level 0 and null above.
  virtual const char* GetResourceClass(int level) const;
  virtual const char* GetResourceFilename(int level) const;
  // Nonzero when the level's messages come from a file other than the class's own.
  virtual int IsOtherResourceFile(int level) const;

  int GetBehaviour() const;

 protected:
  // Sets the output and tells the state command that uses the agent.
  void SetOutput();

 private:
  friend class KORStateCommand;
  struct Impl;
  Impl* _AgentImpl;
};
