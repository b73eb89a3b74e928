#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"

class KORUuid;

class ExportedByKORPlatform KORAsyncTasksServices {
 public:
  // Starts a logical task: its GETs run on a worker and each completion notice is delivered on
  // the interactive thread through the host's event loop, the logical task's own notice last.
  static HRESULT StartAsyncTask(const KORUuid& logicalTask);
};
