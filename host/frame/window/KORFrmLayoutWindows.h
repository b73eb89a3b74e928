#pragma once
#include <LUMPublishCommon/platform/KORString.h>

class KORFrmWindow;

// Opening and closing the windows of the frame's layout (the layout holds them).
namespace KORFrmLayoutWindows {

// The new window (no reference for the caller), or null when it could not be made.
KORFrmWindow* Open(const KORString& name);
void CloseAll();
int Count();

}  // namespace KORFrmLayoutWindows
