/*
 * Keeps sessions in a map by session id, with a second map leading from each token to its session
 * id. Both lookups end in one expiry check, which removes an outdated session from both maps, so
 * the two must change together under the mutex.
 */
#include "devserver/SessionStore.h"

#include "devserver/RandomToken.h"

namespace devserver {

namespace {
constexpr auto kSessionLifetime = std::chrono::hours(8);
}

Session SessionStore::create(const std::string& user) {
  Session s{randomToken(), user, randomToken()};
  std::lock_guard lock(_Mutex);
  _BySession[s.id] = {s, Clock::now() + kSessionLifetime, ++_Serial};
  _SessionOfToken[s.token] = s.id;
  return s;
}

// Expects the caller to hold _Mutex. The expiry was fixed in create, so a lookup does not prolong
// the session.
std::optional<Session> SessionStore::live(std::map<std::string, Entry>::iterator it) {
  if (it == _BySession.end()) return std::nullopt;
  if (it->second.expires < Clock::now()) {
    // The token is read through `it`, so this must come before the erase that invalidates `it`.
    _SessionOfToken.erase(it->second.session.token);
    _BySession.erase(it);
    return std::nullopt;
  }
  return it->second.session;
}

std::optional<Session> SessionStore::bySessionId(const std::string& id) {
  std::lock_guard lock(_Mutex);
  return live(_BySession.find(id));
}

std::optional<Session> SessionStore::byToken(const std::string& token) {
  std::lock_guard lock(_Mutex);
  auto t = _SessionOfToken.find(token);
  if (t == _SessionOfToken.end()) return std::nullopt;
  return live(_BySession.find(t->second));
}

std::string SessionStore::tokenOfUser(const std::string& user) const {
  std::lock_guard lock(_Mutex);
  const Entry* latest = nullptr;
  for (const auto& [id, entry] : _BySession)
    if (entry.session.user == user && (!latest || entry.serial > latest->serial)) latest = &entry;
  return latest ? latest->session.token : std::string();
}

}  // namespace devserver
