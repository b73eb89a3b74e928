#pragma once
#include <optional>
#include <string>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

// User name and password of a CAS logon. The password is wiped when the object goes.
struct ExportedByKORPlatform KORLogonCredentials {
  std::string user;
  std::string password;
  KORLogonCredentials() = default;
  KORLogonCredentials(const KORLogonCredentials&) = delete;
  KORLogonCredentials& operator=(const KORLogonCredentials&) = delete;
  KORLogonCredentials(KORLogonCredentials&&) = default;
  KORLogonCredentials& operator=(KORLogonCredentials&&) = default;
  ~KORLogonCredentials();
};

// The host's credential source for the logon panel: KOR_LOGON_USER and KOR_LOGON_PASSWORD
// (scripts, CI); for what they leave out, a prompt on the controlling terminal, the password
// without echo; without a terminal, nothing. KOR_LOGON_PROMPT=0 turns the prompt off, as does
// SetPromptAllowed(false) (tests).
class ExportedByKORPlatform KORLogonCredentialSource {
 public:
  // `site` is named in the prompt (the login server's host).
  static std::optional<KORLogonCredentials> Obtain(const std::string& site);
  static void SetPromptAllowed(bool allowed);
};

// Overwrites a secret so it does not linger in freed memory.
ExportedByKORPlatform void KORWipeSecret(std::string& secret);
