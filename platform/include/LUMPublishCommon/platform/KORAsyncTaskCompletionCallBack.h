#pragma once
#include "KORIAsyncTaskCompletionCallBack.h"

/// @file
/// The base of asynchronous-task receivers.

/// @brief Base of a receiver of asynchronous-task notices: both notices answer S_OK and do nothing.
class ExportedByKORPlatform KORAsyncTaskCompletionCallBack : public KORIAsyncTaskCompletionCallBack {
 public:
  /// @brief Answers KORIAsyncTaskCompletionCallBack and KORBaseUnknown.
  /// @param iid the interface.
  /// @param[out] out the object as that interface with an added reference, else null.
  /// @return S_OK, or E_NOINTERFACE for another interface.
  HRESULT QueryInterface(const IID& iid, void** out) override;
  /// @brief Does nothing.
  /// @param context the notice.
  /// @return S_OK.
  HRESULT OnTaskCompleted(KORAsyncTaskContext& context) override;
  /// @brief Does nothing.
  /// @param context the notice.
  /// @return S_OK.
  HRESULT OnTaskProgressed(KORAsyncTaskContext& context) override;
};
