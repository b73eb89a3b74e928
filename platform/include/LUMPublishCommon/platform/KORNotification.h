#pragma once
#include "KORBaseUnknown.h"

/// @file
/// Messages between commands.

/// @brief A message sent between commands of the frame (an activation, a cancel); commands may ignore it.
class ExportedByKORPlatform KORNotification : public KORBaseUnknown {
 public:
  /// @brief Makes the message with one reference, its maker's.
  KORNotification();
  /// @brief Reached through Release().
  ~KORNotification() override;
};
