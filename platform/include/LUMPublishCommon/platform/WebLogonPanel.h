#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"

// The host's web logon panel. One panel serves one logon and is then destroyed.
class ExportedByKORPlatform WebLogonPanel {
 public:
  WebLogonPanel();
  ~WebLogonPanel();
  WebLogonPanel(const WebLogonPanel&) = delete;
  WebLogonPanel& operator=(const WebLogonPanel&) = delete;

  // Shows the CAS logon page of the address and returns when the logon has ended. Answers 0
  // only when the user logged on; the shared cookie store then holds the CAS session. Any other
  // answer means the user cancelled or the logon failed.
  HRESULT LoginCas(const char* loginAddress, const char* reserved1, const char* reserved2, char* reserved3);
};
