#pragma once
#include <LUMPublishCommon/platform/KORPlatformExport.h>

// Host setting of the fixed 3D accuracy; a value of 0 or less restores the default.
ExportedByKORPlatform void KORFrmSetFixedAccuracy(float value);
