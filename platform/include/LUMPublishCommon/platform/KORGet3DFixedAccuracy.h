#pragma once
#include "KORPlatformExport.h"

// The frame's fixed 3D accuracy (model units) used where a tessellation tolerance is needed.
ExportedByKORPlatform float KORGet3DFixedAccuracy();
