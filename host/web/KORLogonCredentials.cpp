#include "host/web/KORLogonCredentials.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include <LUMPublishCommon/platform/KORSysEnvironment.h>

namespace {

// -1: from the environment; 0: off; 1: on.
std::atomic<int> promptSetting{-1};

struct GivenPasswordStore {
  std::mutex mutex;
  std::string value;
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
  if (setting >= 0) return setting == 1;
  const char* env = KORGetEnv("KOR_LOGON_PROMPT");
  return !(env && std::strcmp(env, "0") == 0);
}

class Terminal {
 public:
  Terminal() : _Fd(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    if (_Fd >= 0 && !::isatty(_Fd)) {
      ::close(_Fd);
      _Fd = -1;
    }
  }
  ~Terminal() {
    if (_Fd >= 0) ::close(_Fd);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  bool IsOpen() const { return _Fd >= 0; }

  bool Ask(const std::string& prompt, bool echo, std::string& answer) {
    Write(prompt);
    termios saved{};
    const bool restore = !echo && ::tcgetattr(_Fd, &saved) == 0;
    if (restore) {
      termios quiet = saved;
      quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      quiet.c_lflag |= ECHONL;
      ::tcsetattr(_Fd, TCSAFLUSH, &quiet);
    }
    const bool ok = ReadLine(answer);
    if (restore) ::tcsetattr(_Fd, TCSAFLUSH, &saved);
    return ok;
  }

 private:
  void Write(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(_Fd, text.data() + done, text.size() - done);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }
  bool ReadLine(std::string& line) {
    line.clear();
    for (;;) {
      char c = 0;
      const ssize_t n = ::read(_Fd, &c, 1);
      if (n <= 0) return !line.empty();
      if (c == '\n') return true;
      if (c != '\r') line += c;
      if (line.size() > 4096) return false;
    }
  }

  int _Fd;
};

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
  static Refusals* refusals = new Refusals;
  return *refusals;
}

std::size_t PairHash(const KORLogonCredentials& c) {
  std::string pair = c.user;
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
  if (!secret.empty()) ::explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

KORLogonCredentials::~KORLogonCredentials() { KORWipeSecret(password); }

void KORLogonCredentialSource::SetPromptAllowed(bool allowed) { promptSetting = allowed ? 1 : 0; }

void KORLogonCredentialSource::SetGivenPassword(std::string password) {
  std::lock_guard lock(givenPassword.mutex);
  KORWipeSecret(givenPassword.value);
  givenPassword.value = std::move(password);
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

void KORLogonCredentialSource::ForgetRefusals() {
  Refusals& r = TheRefusals();
  std::lock_guard lock(r.mutex);
  r.byServer.clear();
}

std::optional<KORLogonCredentials> KORLogonCredentialSource::Obtain(const std::string& server, const std::string& site) {
  KORLogonCredentials c;
  if (const char* u = KORGetEnv("KOR_LOGON_USER")) c.user = u;
  if (!GivenPassword(c.password))
    if (const char* p = KORGetEnv("KOR_LOGON_PASSWORD")) c.password = p;
  if (!c.password.empty() && givenPassword.set) c.origin = KORLogonPasswordOrigin::Given;
  if (!c.user.empty() && !c.password.empty()) {
    // The same pair again would only be refused again, and count twice against the account.
    if (WasRefused(server, c)) return std::nullopt;
    return c;
  }
  if (!PromptAllowed()) return std::nullopt;
  c.origin = KORLogonPasswordOrigin::Prompt;
  Terminal terminal;
  if (!terminal.IsOpen()) return std::nullopt;
  const std::optional<KORLogonRefusal> refusal = LastRefusal(server);
  std::string intro = KORLogonPromptIntro(site, refusal ? &*refusal : nullptr);
  if (c.user.empty()) {
    if (!terminal.Ask(intro + "User: ", true, c.user)) return std::nullopt;
    intro.clear();
  }
  if (!c.user.empty() && c.password.empty() &&
      !terminal.Ask(intro + KORLogonPasswordPrompt(site, c.user), false, c.password))
    return std::nullopt;
  if (c.user.empty() || c.password.empty()) return std::nullopt;
  return c;
}
