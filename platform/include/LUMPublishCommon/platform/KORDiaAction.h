#pragma once
#include <functional>

#include "KORPlatformExport.h"

// An action run when a transition is taken, built by the state command's Action. The command
// owns it.
class ExportedByKORPlatform KORDiaAction {
 public:
  explicit KORDiaAction(std::function<bool()> run);
  ~KORDiaAction();
  KORDiaAction(const KORDiaAction&) = delete;
  KORDiaAction& operator=(const KORDiaAction&) = delete;

  bool Run() const;

 private:
  std::function<bool()> _Run;
};
