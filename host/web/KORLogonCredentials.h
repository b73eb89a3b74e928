#pragma once
#include <optional>
#include <string>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

// Where the password of a logon came from, so that a refusal can say what to check.
enum class KORLogonPasswordOrigin { Environment, Prompt, Given };

// User name and password of a CAS logon. The password is wiped when the object goes.
struct ExportedByKORPlatform KORLogonCredentials {
  std::string user;
  std::string password;
  KORLogonPasswordOrigin origin = KORLogonPasswordOrigin::Environment;
  KORLogonCredentials() = default;
  KORLogonCredentials(const KORLogonCredentials&) = delete;
  KORLogonCredentials& operator=(const KORLogonCredentials&) = delete;
  KORLogonCredentials(KORLogonCredentials&&) = default;
  KORLogonCredentials& operator=(KORLogonCredentials&&) = default;
  ~KORLogonCredentials();
};

// A logon the CAS server refused, as the next prompt tells it.
struct ExportedByKORPlatform KORLogonRefusal {
  std::string user;
  std::string serverMessage;  // the error text of the server's page, cleaned for a terminal
  KORLogonPasswordOrigin origin = KORLogonPasswordOrigin::Environment;
};

// The host's credential source for the logon panel: KOR_LOGON_USER and KOR_LOGON_PASSWORD
// (scripts, CI); for what they leave out, a prompt on the controlling terminal, the password
// without echo; without a terminal, nothing. KOR_LOGON_PROMPT=0 turns the prompt off, as does
// SetPromptAllowed(false) (tests).
//
// A pair from the environment that a server refused is not offered to that server again in this
// process: every refused attempt counts against the account's lockout there.
class ExportedByKORPlatform KORLogonCredentialSource {
 public:
  // `server` is the login server's origin ("https://cas.example:8443"), `site` its name in the
  // prompt.
  static std::optional<KORLogonCredentials> Obtain(const std::string& server, const std::string& site);
  // The server refused these credentials, saying `serverMessage` (may be empty).
  static void NoteRefused(const std::string& server, const KORLogonCredentials& credentials,
                          const std::string& serverMessage);
  // The latest refusal by that server in this process (korhost explains a failed logon with it).
  static std::optional<KORLogonRefusal> LatestRefusal(const std::string& server);
  // The server accepted the logon of `user` (korhost keeps who signed in with the session).
  static void NoteAccepted(const std::string& server, const std::string& user);
  // Who signed in last at that server in this process through this source; nothing when nobody did.
  static std::optional<std::string> AcceptedUser(const std::string& server);
  static void SetPromptAllowed(bool allowed);
  // Whether a person may be asked on the terminal (not with KOR_LOGON_PROMPT=0).
  static bool PromptAllowed();
  // A password the host application was given (korhost reads it from its standard input): it
  // takes the place of KOR_LOGON_PASSWORD and never goes into the environment of a child
  // process. An empty one forgets it.
  static void SetGivenPassword(std::string password);
  // Forgets every refusal (tests).
  static void ForgetRefusals();
};

// What the terminal shows before it asks: after a refusal, that the server refused whom and with
// what words, then which server asks.
ExportedByKORPlatform std::string KORLogonPromptIntro(const std::string& site, const KORLogonRefusal* refusal);
// The password question, naming the user and the server.
ExportedByKORPlatform std::string KORLogonPasswordPrompt(const std::string& site, const std::string& user);

// Overwrites a secret so it does not linger in freed memory.
ExportedByKORPlatform void KORWipeSecret(std::string& secret);
