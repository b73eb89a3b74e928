#pragma once
#include "KORBaseUnknown.h"
#include "KORSmartPtr.h"

class KORMetaClass;

class KORCAfrComponentControllerArg;

extern ExportedByKORPlatform const IID IID_KORICAfrComponentController;

// Receiver of a frame component's events. The frame calls it on the interactive thread, from
// its event loop at the base level.
class ExportedByKORPlatform KORICAfrComponentController : public virtual KORBaseUnknown {
 public:
  static const IID& ClassId();
  static const char* ClassName();
  // The class description in the host's object dictionary (made on first call, never freed).
  static KORMetaClass* MetaObject();

  // S_OK when the event was handled or ignored; a failure code tells the component that the
  // event could not be handled. `event` may be null.
  virtual HRESULT HandleEvent(KORCAfrComponentControllerArg* event) = 0;
};

using KORICAfrComponentController_var = KORSmartPtr<KORICAfrComponentController>;
