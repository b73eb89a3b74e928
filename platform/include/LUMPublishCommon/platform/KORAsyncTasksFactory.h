#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"

/// @file
/// Making asynchronous tasks.

class KORAsyncHttpArgs;
class KORIAsyncTaskCompletionCallBack;
class KORUnicodeString;
class KORUuid;

/// @brief Creates asynchronous tasks. A logical task groups physical tasks and completes after them;
///   receivers are held with a reference until their task's last notice. Interactive thread.
class ExportedByKORPlatform KORAsyncTasksFactory {
 public:
  /// @brief Creates a logical task, not started yet.
  /// @param[out] task its identifier (null on failure).
  /// @param receiver the receiver of its notice; a reference is taken.
  /// @param name a name for the task ("Qolo_Publish").
  /// @return S_OK.
  static HRESULT CreateAsyncParallelLogicalTask(KORUuid& task, KORIAsyncTaskCompletionCallBack& receiver,
                                                const KORUnicodeString& name);
  /// @brief Creates a GET inside a logical task that has not been started yet.
  /// @param[out] task its identifier (null on failure).
  /// @param args the address and header lines, copied.
  /// @param receiver the receiver of its notice; a reference is taken.
  /// @param logicalTask the logical task it belongs to.
  /// @retval S_OK created.
  /// @retval E_INVALIDARG no address, or a malformed header line.
  /// @retval E_FAIL no such logical task, or it was started already.
  static HRESULT CreateAsyncHttpGetPhysicalTask(KORUuid& task, KORAsyncHttpArgs& args,
                                                KORIAsyncTaskCompletionCallBack& receiver,
                                                const KORUuid& logicalTask);
};
