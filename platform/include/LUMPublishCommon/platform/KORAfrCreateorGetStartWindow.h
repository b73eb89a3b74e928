#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"

class KORFrmWindow;

// The frame's start window, created when the layout has no window. `window` receives it with one
// reference for the caller; E_FAIL and null when the frame cannot give one.
ExportedByKORPlatform HRESULT KORAfrCreateorGetStartWindow(KORFrmWindow*& window);
