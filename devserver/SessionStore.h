#pragma once
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace devserver {

struct Session {
  std::string id;     // value of the session cookie
  std::string user;
  std::string token;  // the X-QOLO token, one per session
};

// The community's sessions and their tokens. Thread-safe.
class SessionStore {
 public:
  Session create(const std::string& user);
  std::optional<Session> bySessionId(const std::string& id);
  std::optional<Session> byToken(const std::string& token);
  std::string tokenOfUser(const std::string& user) const;

 private:
  using Clock = std::chrono::steady_clock;
  struct Entry { Session session; Clock::time_point expires; uint64_t serial; };
  std::optional<Session> live(std::map<std::string, Entry>::iterator it);

  mutable std::mutex _Mutex;
  std::map<std::string, Entry> _BySession;
  std::map<std::string, std::string> _SessionOfToken;
  uint64_t _Serial = 0;
};

}  // namespace devserver
