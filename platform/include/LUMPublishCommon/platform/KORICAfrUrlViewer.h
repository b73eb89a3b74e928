#pragma once
#include "KORBaseUnknown.h"
#include "KORSmartPtr.h"
#include "KORUnicodeString.h"

extern ExportedByKORPlatform const IID IID_KORICAfrUrlViewer;

// A web viewer component: it shows the page at its "Url" property and runs scripts in it. The
// page's notifications reach the component's controller as "JavaScriptNotification" events.
class ExportedByKORPlatform KORICAfrUrlViewer : public virtual KORBaseUnknown {
 public:
  static const IID& ClassId();
  static const char* ClassName();

  // Runs the script in the page shown, without waiting for it. An empty script does nothing.
  // E_FAIL when no page is shown.
  virtual HRESULT ExecuteJavaScript(const KORUnicodeString& script) = 0;
};

using KORICAfrUrlViewer_var = KORSmartPtr<KORICAfrUrlViewer>;
