#pragma once
#include "KORBaseUnknown.h"

class KORAsyncTaskContext;

extern ExportedByKORPlatform const IID IID_KORIAsyncTaskCompletionCallBack;

// Receiver of the notices of the asynchronous services. Notices arrive on the host's
// interactive thread; a receiver may get notices of several tasks and picks its own by id.
class ExportedByKORPlatform KORIAsyncTaskCompletionCallBack : public KORBaseUnknown {
 public:
  static const IID& ClassId();
  static const char* ClassName();
  virtual HRESULT OnTaskCompleted(KORAsyncTaskContext& context) = 0;
  virtual HRESULT OnTaskProgressed(KORAsyncTaskContext& context) = 0;
};
