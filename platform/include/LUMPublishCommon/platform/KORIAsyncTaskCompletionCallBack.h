#pragma once
#include "KORBaseUnknown.h"

/// @file
/// The receiver interface of asynchronous-task notices.

class KORAsyncTaskContext;

/// The interface identifier of KORIAsyncTaskCompletionCallBack.
extern ExportedByKORPlatform const IID IID_KORIAsyncTaskCompletionCallBack;

/// @brief Receiver of the notices of the asynchronous services.
///
/// Notices arrive on the host's interactive thread, from its event loop at the base level (never
/// inside a synchronous transfer or a modal dialog). A receiver may get notices of several tasks
/// and picks its own by id.
class ExportedByKORPlatform KORIAsyncTaskCompletionCallBack : public KORBaseUnknown {
 public:
  /// @brief The interface identifier.
  /// @return IID_KORIAsyncTaskCompletionCallBack.
  static const IID& ClassId();
  /// @brief The interface name.
  /// @return "KORIAsyncTaskCompletionCallBack".
  static const char* ClassName();
  /// @brief A task ended: each GET's notice, then the logical task's own (flag 0).
  /// @param context what the notice tells; lives only during the call.
  /// @return S_OK; the services do not read it.
  virtual HRESULT OnTaskCompleted(KORAsyncTaskContext& context) = 0;
  /// @brief A task progressed; these services send none.
  /// @param context what the notice tells.
  /// @return S_OK.
  virtual HRESULT OnTaskProgressed(KORAsyncTaskContext& context) = 0;
};
