#pragma once
#include "KORBaseUnknown.h"
#include "KORListValKORBaseUnknown_var.h"
#include "KORString.h"

class KORICAfrComponent;

// An event of a frame component as its controller receives it: the event's name and its values,
// boxed. A web viewer sends "JavaScriptNotification" (one boxed KORBinary: the bytes the page
// sent), "NavigationError" (one boxed text: the reason) and "PanelClosed" (no values).
class ExportedByKORPlatform KORCAfrComponentControllerArg : public KORBaseUnknown {
 public:
  KORCAfrComponentControllerArg(const KORString& eventId, const KORListValKORBaseUnknown_var& arguments,
                                KORICAfrComponent* source = nullptr);
  ~KORCAfrComponentControllerArg() override;
  KORCAfrComponentControllerArg(const KORCAfrComponentControllerArg&) = delete;
  KORCAfrComponentControllerArg& operator=(const KORCAfrComponentControllerArg&) = delete;

  KORString GetEventID() const;
  KORListValKORBaseUnknown_var GetEventArguments() const;
  // The component that sent the event (no reference for the caller); may be null.
  KORICAfrComponent* GetSourceComponent() const;

 private:
  struct Impl;
  Impl* _Impl;
};
