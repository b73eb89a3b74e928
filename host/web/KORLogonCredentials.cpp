#include "host/web/KORLogonCredentials.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include <LUMPublishCommon/platform/KORSysEnvironment.h>

namespace {

// -1: from the environment; 0: off; 1: on.
std::atomic<int> promptSetting{-1};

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

}  // namespace

void KORWipeSecret(std::string& secret) {
  if (!secret.empty()) ::explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

KORLogonCredentials::~KORLogonCredentials() { KORWipeSecret(password); }

void KORLogonCredentialSource::SetPromptAllowed(bool allowed) { promptSetting = allowed ? 1 : 0; }

std::optional<KORLogonCredentials> KORLogonCredentialSource::Obtain(const std::string& site) {
  KORLogonCredentials c;
  if (const char* u = KORGetEnv("KOR_LOGON_USER")) c.user = u;
  if (const char* p = KORGetEnv("KOR_LOGON_PASSWORD")) c.password = p;
  if (!c.user.empty() && !c.password.empty()) return c;
  if (!PromptAllowed()) return std::nullopt;
  Terminal terminal;
  if (!terminal.IsOpen()) return std::nullopt;
  if (c.user.empty() && !terminal.Ask("CAS logon to " + site + "\nUser: ", true, c.user)) return std::nullopt;
  if (c.password.empty() && !terminal.Ask("Password: ", false, c.password)) return std::nullopt;
  if (c.user.empty() || c.password.empty()) return std::nullopt;
  return c;
}
