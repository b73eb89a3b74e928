#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"

/// @file
/// The host's CAS logon panel.

/// @brief The host's web logon panel. One panel serves one logon and is then destroyed.
///
/// With a screen it shows the CAS login page; headless, the host fills the page's form itself from
/// its credential source (korhost: `KOR_LOGON_USER` and `KOR_LOGON_PASSWORD`, `--password-stdin`, or
/// a prompt on the terminal), through the shared HTTP client, following the redirects.
/// Interactive thread.
class ExportedByKORPlatform WebLogonPanel {
 public:
  /// @brief Makes a panel; nothing is shown yet.
  WebLogonPanel();
  /// @brief Closes the panel.
  ~WebLogonPanel();
  WebLogonPanel(const WebLogonPanel&) = delete;
  WebLogonPanel& operator=(const WebLogonPanel&) = delete;

  /// @brief Shows the CAS logon page of an address and returns when the logon has ended; blocks
  ///   meanwhile (the loop turns for the host's own work only).
  /// @param loginAddress the CAS login address: the CAS address + "cas/login?service=" + the service.
  /// @param reserved1 null.
  /// @param reserved2 null.
  /// @param reserved3 null.
  /// @retval S_OK the user logged on; the shared cookie store holds the CAS session.
  /// @retval E_INVALIDARG `loginAddress` is null or not an address.
  /// @retval E_ABORT no credentials were given (headless: none set and no terminal), or the sign-in
  ///   window could not be shown.
  /// @retval E_FAIL the logon failed: the page could not be loaded or held no login form, the user
  ///   name or password was refused, or the sign-in window was closed without a session.
  HRESULT LoginCas(const char* loginAddress, const char* reserved1, const char* reserved2, char* reserved3);
};
