#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"

/// @file
/// Starting asynchronous tasks.

class KORUuid;

/// @brief Starts asynchronous tasks.
class ExportedByKORPlatform KORAsyncTasksServices {
 public:
  /// @brief Starts a logical task: its GETs run on a worker thread and each completion notice is
  ///   delivered on the interactive thread through the host's event loop, the logical task's own
  ///   notice last. Returns at once.
  /// @param logicalTask the task.
  /// @retval S_OK started.
  /// @retval E_FAIL no such task, or a GET could not be handed to a worker (its notices never come).
  static HRESULT StartAsyncTask(const KORUuid& logicalTask);
};
