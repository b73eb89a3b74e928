#pragma once
#include <functional>

#include "KORPlatformExport.h"

/// @file
/// Conditions of transitions.

/// @brief A condition of a transition of a state command, built by the command's Condition,
///   NotCondition, AndCondition and IsOutputSetCondition. The command owns it.
class ExportedByKORPlatform KORStateCondition {
 public:
  /// @brief A condition.
  /// @param test what it asks.
  explicit KORStateCondition(std::function<bool()> test);
  /// @brief Frees the condition.
  ~KORStateCondition();
  KORStateCondition(const KORStateCondition&) = delete;
  KORStateCondition& operator=(const KORStateCondition&) = delete;

  /// @brief Asks the condition.
  /// @return whether it holds now.
  bool Holds() const;

 private:
  std::function<bool()> _Test;
};
