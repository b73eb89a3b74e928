#pragma once
#include "KORPlatformExport.h"

/// @file
/// Navigation beyond the loaded structure.

/// @brief A scope object: while one lives, navigation may reach objects outside the loaded structure.
class ExportedByKORPlatform KORPLMExtendedNavigationUnlocker {
 public:
  /// @brief Opens the scope.
  /// @param mode 0: all objects.
  explicit KORPLMExtendedNavigationUnlocker(int mode);
  /// @brief Closes the scope.
  ~KORPLMExtendedNavigationUnlocker();
  KORPLMExtendedNavigationUnlocker(const KORPLMExtendedNavigationUnlocker&) = delete;
  KORPLMExtendedNavigationUnlocker& operator=(const KORPLMExtendedNavigationUnlocker&) = delete;

 private:
  int _Mode;
};
