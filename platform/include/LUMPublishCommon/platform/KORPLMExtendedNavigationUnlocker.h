#pragma once
#include "KORPlatformExport.h"

// Scope object: while one lives, navigation may reach objects outside the loaded structure
// (mode 0: all of them).
class ExportedByKORPlatform KORPLMExtendedNavigationUnlocker {
 public:
  explicit KORPLMExtendedNavigationUnlocker(int mode);
  ~KORPLMExtendedNavigationUnlocker();
  KORPLMExtendedNavigationUnlocker(const KORPLMExtendedNavigationUnlocker&) = delete;
  KORPLMExtendedNavigationUnlocker& operator=(const KORPLMExtendedNavigationUnlocker&) = delete;

 private:
  int _Mode;
};
