#pragma once
#include "KORPlatformExport.h"
#include "KORString.h"

class KORDialogAgent;

// A state of a state command. It waits for its agents; a state without agents is passed by its
// transitions' conditions alone. The command owns it.
class ExportedByKORPlatform KORDialogState {
 public:
  explicit KORDialogState(const KORString& name);
  ~KORDialogState();
  KORDialogState(const KORDialogState&) = delete;
  KORDialogState& operator=(const KORDialogState&) = delete;

  const KORString& GetName() const;
  // The state holds a reference on the agent. Null is ignored.
  void AddAgent(KORDialogAgent* agent);
  int AgentCount() const;
  KORDialogAgent* GetAgent(int position) const;  // 1-based; no reference for the caller

 private:
  struct Impl;
  Impl* _Impl;
};
