#pragma once
#include "KORBaseUnknown.h"
#include "KORSmartPtr.h"
#include "KORUnicodeString.h"

/// @file
/// Web viewer components.

/// The interface identifier of KORICAfrUrlViewer.
extern ExportedByKORPlatform const IID IID_KORICAfrUrlViewer;

/// @brief A web viewer component: it shows the page at its "Url" property and runs scripts in it. The
///   page's notifications reach the component's controller as "JavaScriptNotification" events.
class ExportedByKORPlatform KORICAfrUrlViewer : public virtual KORBaseUnknown {
 public:
  /// @brief The interface identifier.
  /// @return IID_KORICAfrUrlViewer.
  static const IID& ClassId();
  /// @brief The interface name.
  /// @return "KORICAfrUrlViewer".
  static const char* ClassName();

  /// @brief Runs a script in the page shown, without waiting for it.
  /// @param script the script; an empty one does nothing.
  /// @retval S_OK handed to the page.
  /// @retval E_FAIL no page is shown.
  virtual HRESULT ExecuteJavaScript(const KORUnicodeString& script) = 0;
};

/// A smart pointer to a web viewer.
using KORICAfrUrlViewer_var = KORSmartPtr<KORICAfrUrlViewer>;
