#pragma once
#include "KORPlatformExport.h"

/// @file
/// The frame's fixed 3D accuracy.

/// @brief The frame's fixed 3D accuracy, used where a tessellation tolerance is needed.
/// @return it, in model units.
ExportedByKORPlatform float KORGet3DFixedAccuracy();
