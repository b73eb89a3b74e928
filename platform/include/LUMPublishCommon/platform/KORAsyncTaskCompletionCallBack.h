#pragma once
#include "KORIAsyncTaskCompletionCallBack.h"

// Base of a receiver: both notices answer S_OK and do nothing.
class ExportedByKORPlatform KORAsyncTaskCompletionCallBack : public KORIAsyncTaskCompletionCallBack {
 public:
  HRESULT QueryInterface(const IID& iid, void** out) override;
  HRESULT OnTaskCompleted(KORAsyncTaskContext& context) override;
  HRESULT OnTaskProgressed(KORAsyncTaskContext& context) override;
};
