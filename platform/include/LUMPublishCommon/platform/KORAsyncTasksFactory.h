#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"

class KORAsyncHttpArgs;
class KORIAsyncTaskCompletionCallBack;
class KORUnicodeString;
class KORUuid;

// Creates asynchronous tasks. A logical task groups physical tasks and completes after them;
// receivers hold a reference until their task's last notice.
class ExportedByKORPlatform KORAsyncTasksFactory {
 public:
  static HRESULT CreateAsyncParallelLogicalTask(KORUuid& task, KORIAsyncTaskCompletionCallBack& receiver,
                                                const KORUnicodeString& name);
  // A GET inside a logical task that has not been started yet.
  static HRESULT CreateAsyncHttpGetPhysicalTask(KORUuid& task, KORAsyncHttpArgs& args,
                                                KORIAsyncTaskCompletionCallBack& receiver,
                                                const KORUuid& logicalTask);
};
