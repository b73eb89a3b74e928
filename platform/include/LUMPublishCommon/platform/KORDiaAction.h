#pragma once
#include <functional>

#include "KORPlatformExport.h"

/// @file
/// Actions of transitions.

/// @brief An action run when a transition is taken, built by the state command's Action. The command owns it.
class ExportedByKORPlatform KORDiaAction {
 public:
  /// @brief An action.
  /// @param run what it does.
  explicit KORDiaAction(std::function<bool()> run);
  /// @brief Frees the action.
  ~KORDiaAction();
  KORDiaAction(const KORDiaAction&) = delete;
  KORDiaAction& operator=(const KORDiaAction&) = delete;

  /// @brief Runs the action.
  /// @return what it answered.
  bool Run() const;

 private:
  std::function<bool()> _Run;
};
