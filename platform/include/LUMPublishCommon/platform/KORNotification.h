#pragma once
#include "KORBaseUnknown.h"

// A message sent between commands of the frame (an activation, a cancel). Commands may ignore it.
class ExportedByKORPlatform KORNotification : public KORBaseUnknown {
 public:
  KORNotification();
  ~KORNotification() override;
};
