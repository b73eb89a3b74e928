#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"

/// @file
/// The frame's start window.

class KORFrmWindow;

/// @brief The frame's start window, created when the layout has no window.
/// @param[out] window it, with one reference for the caller; null on failure.
/// @retval S_OK given.
/// @retval E_FAIL the frame cannot give one (batch).
ExportedByKORPlatform HRESULT KORAfrCreateorGetStartWindow(KORFrmWindow*& window);
