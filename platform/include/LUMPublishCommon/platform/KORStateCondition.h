#pragma once
#include <functional>

#include "KORPlatformExport.h"

// A condition of a transition of a state command, built by the command's Condition,
// NotCondition, AndCondition and IsOutputSetCondition. The command owns it.
class ExportedByKORPlatform KORStateCondition {
 public:
  explicit KORStateCondition(std::function<bool()> test);
  ~KORStateCondition();
  KORStateCondition(const KORStateCondition&) = delete;
  KORStateCondition& operator=(const KORStateCondition&) = delete;

  bool Holds() const;

 private:
  std::function<bool()> _Test;
};
