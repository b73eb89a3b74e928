#pragma once
#include "KORPlatformExport.h"
#include "KORString.h"

/// @file
/// States of state commands.

class KORDialogAgent;

/// @brief A state of a state command. It waits for its agents; a state without agents is passed by
///   its transitions' conditions alone. The command owns it.
class ExportedByKORPlatform KORDialogState {
 public:
  /// @brief A state; state commands make them (GetInitialState, AddDialogState).
  /// @param name its name.
  explicit KORDialogState(const KORString& name);
  /// @brief Releases its agents.
  ~KORDialogState();
  KORDialogState(const KORDialogState&) = delete;
  KORDialogState& operator=(const KORDialogState&) = delete;

  /// @brief The state's name.
  /// @return it.
  const KORString& GetName() const;
  /// @brief Makes the state wait for an agent; the state takes a reference on it.
  /// @param agent the agent; null is ignored.
  void AddAgent(KORDialogAgent* agent);
  /// @brief The number of agents.
  /// @return it.
  int AgentCount() const;
  /// @brief An agent.
  /// @param position 1 to AgentCount().
  /// @return it, without a reference for the caller; null out of range.
  KORDialogAgent* GetAgent(int position) const;  // 1-based; no reference for the caller

 private:
  struct Impl;
  Impl* _Impl;
};
