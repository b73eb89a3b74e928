#pragma once
#include <LUMPublishCommon/platform/KORPlatformExport.h>

// Testing API of the asynchronous-task services: StartAsyncTask answers E_FAIL and runs nothing,
// as when the worker pool no longer takes work (the process is ending).
ExportedByKORPlatform void KORAsyncTasksFailStart(bool fail = true);
