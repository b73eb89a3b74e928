/*
 * Finds the user name and password for a CAS logon and remembers per server how earlier attempts
 * ended. Obtain combines the environment, a password given by the host and, for what is still
 * missing, questions on the terminal. Callers report back through NoteRefused and NoteAccepted; a
 * recorded refusal keeps Obtain from offering the same ready pair again and is shown at the next
 * prompt. The state is process-wide, and each store has its own mutex.
 */
#include "host/web/KORLogonCredentials.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include <LUMPublishCommon/platform/KORSysEnvironment.h>

#include "host/system/KORTerminal.h"

namespace {

// -1: from the environment; 0: off; 1: on.
std::atomic<int> promptSetting{-1};

struct GivenPasswordStore {
  std::mutex mutex;
  std::string value;
  // Atomic because Obtain also reads it without taking the mutex.
  std::atomic<bool> set{false};
} givenPassword;

bool GivenPassword(std::string& password) {
  std::lock_guard lock(givenPassword.mutex);
  if (!givenPassword.set) return false;
  password = givenPassword.value;
  return true;
}

bool PromptAllowed() {
  const int setting = promptSetting.load();
  // A setting made in code wins over the environment, where only the exact value "0" turns the
  // prompt off.
  if (setting >= 0) return setting == 1;
  const char* env = KORGetEnv("KOR_LOGON_PROMPT");
  return !(env && std::strcmp(env, "0") == 0);
}

// Refused pairs by server, kept as hashes so no password outlives its use.
struct Refusals {
  struct Entry {
    std::size_t pair;
    KORLogonRefusal refusal;
  };
  std::mutex mutex;
  std::map<std::string, std::vector<Entry>> byServer;
};

Refusals& TheRefusals() {
  // Never deleted, so it can still be used while other static objects are being destroyed.
  static Refusals* refusals = new Refusals;
  return *refusals;
}

std::size_t PairHash(const KORLogonCredentials& c) {
  std::string pair = c.user;
  // The NUL keeps the two parts apart: without it, user "ab" with password "c" would hash like
  // user "a" with password "bc".
  pair += '\0';
  pair += c.password;
  const std::size_t h = std::hash<std::string>{}(pair);
  KORWipeSecret(pair);
  return h;
}

bool WasRefused(const std::string& server, const KORLogonCredentials& c) {
  Refusals& r = TheRefusals();
  const std::size_t h = PairHash(c);
  std::lock_guard lock(r.mutex);
  const auto it = r.byServer.find(server);
  if (it == r.byServer.end()) return false;
  for (const auto& e : it->second)
    if (e.pair == h) return true;
  return false;
}

// Who signed in, by server: a name is no secret.
struct Acceptances {
  std::mutex mutex;
  std::map<std::string, std::string> userByServer;
};

Acceptances& TheAcceptances() {
  static Acceptances* acceptances = new Acceptances;
  return *acceptances;
}

std::optional<KORLogonRefusal> LastRefusal(const std::string& server) {
  Refusals& r = TheRefusals();
  std::lock_guard lock(r.mutex);
  const auto it = r.byServer.find(server);
  if (it == r.byServer.end() || it->second.empty()) return std::nullopt;
  // NoteRefused appends, so the last entry is the newest refusal.
  return it->second.back().refusal;
}

}  // namespace

std::string KORLogonPromptIntro(const std::string& site, const KORLogonRefusal* refusal) {
  std::string text;
  if (refusal) {
    text = "The CAS server " + site + " refused the logon of " + refusal->user;
    text += refusal->serverMessage.empty() ? "." : ": " + refusal->serverMessage;
    text += "\nCheck the user name and password and try again.\n";
  }
  return text + "CAS logon to " + site + "\n";
}

std::string KORLogonPasswordPrompt(const std::string& site, const std::string& user) {
  return "Password for " + user + " at " + site + ": ";
}

void KORWipeSecret(std::string& secret) {
  // Unlike memset, explicit_bzero is not dropped by the optimiser when the string is not read
  // afterwards. It has to run before clear, which sets the size to 0.
  if (!secret.empty()) ::explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

KORLogonCredentials::~KORLogonCredentials() { KORWipeSecret(password); }

void KORLogonCredentialSource::SetPromptAllowed(bool allowed) { promptSetting = allowed ? 1 : 0; }
bool KORLogonCredentialSource::PromptAllowed() { return ::PromptAllowed(); }

void KORLogonCredentialSource::SetGivenPassword(std::string password) {
  std::lock_guard lock(givenPassword.mutex);
  KORWipeSecret(givenPassword.value);
  givenPassword.value = std::move(password);
  // An empty password withdraws the given one, and Obtain falls back to the environment.
  givenPassword.set = !givenPassword.value.empty();
}

void KORLogonCredentialSource::NoteRefused(const std::string& server, const KORLogonCredentials& credentials,
                                           const std::string& serverMessage) {
  Refusals& r = TheRefusals();
  Refusals::Entry entry{PairHash(credentials), {credentials.user, serverMessage, credentials.origin}};
  std::lock_guard lock(r.mutex);
  r.byServer[server].push_back(std::move(entry));
}

std::optional<KORLogonRefusal> KORLogonCredentialSource::LatestRefusal(const std::string& server) {
  return LastRefusal(server);
}

void KORLogonCredentialSource::NoteAccepted(const std::string& server, const std::string& user) {
  Acceptances& a = TheAcceptances();
  std::lock_guard lock(a.mutex);
  a.userByServer[server] = user;
}

std::optional<std::string> KORLogonCredentialSource::AcceptedUser(const std::string& server) {
  Acceptances& a = TheAcceptances();
  std::lock_guard lock(a.mutex);
  const auto found = a.userByServer.find(server);
  if (found == a.userByServer.end()) return std::nullopt;
  return found->second;
}

// Afterwards a pair that was refused before is offered again.
void KORLogonCredentialSource::ForgetRefusals() {
  Refusals& r = TheRefusals();
  std::lock_guard lock(r.mutex);
  r.byServer.clear();
}

std::optional<KORLogonCredentials> KORLogonCredentialSource::Obtain(const std::string& server, const std::string& site) {
  KORLogonCredentials c;
  if (const char* u = KORGetEnv("KOR_LOGON_USER")) c.user = u;
  // The environment's password is read only when none was given.
  if (!GivenPassword(c.password))
    if (const char* p = KORGetEnv("KOR_LOGON_PASSWORD")) c.password = p;
  if (!c.password.empty() && givenPassword.set) c.origin = KORLogonPasswordOrigin::Given;
  // A complete pair never leads to the prompt: it is returned, or yields nothing if this server
  // has refused it. A typed pair is not compared with the refusals, so a person may repeat it.
  if (!c.user.empty() && !c.password.empty()) {
    // The same pair again would only be refused again, and count twice against the account.
    if (WasRefused(server, c)) return std::nullopt;
    return c;
  }
  if (!PromptAllowed()) return std::nullopt;
  c.origin = KORLogonPasswordOrigin::Prompt;
  KORTerminal terminal;
  if (!terminal.IsOpen()) return std::nullopt;
  const std::optional<KORLogonRefusal> refusal = LastRefusal(server);
  std::string intro = KORLogonPromptIntro(site, refusal ? &*refusal : nullptr);
  if (c.user.empty()) {
    if (!terminal.Ask(intro + "User: ", true, c.user)) return std::nullopt;
    // Shows the introduction once: with the user name already asked for, the password question
    // stands alone. When only the password is missing, the introduction comes before that question
    // instead.
    intro.clear();
  }
  if (!c.user.empty() && c.password.empty() &&
      !terminal.Ask(intro + KORLogonPasswordPrompt(site, c.user), false, c.password))
    return std::nullopt;
  // An empty answer at the terminal counts as giving up.
  if (c.user.empty() || c.password.empty()) return std::nullopt;
  return c;
}
