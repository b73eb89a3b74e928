#pragma once
#include <LUMPublishCommon/LUMPublishCommonExport.h>
#include <LUMPublishCommon/platform/KORTrace.h>

// The module's trace channel, for other modules that share it; the module itself writes nothing
// to it.
extern ExportedByLUMPublishCommon KORTrace KORLUMQoloTrace;
