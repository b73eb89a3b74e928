/*
 * Finds the session behind a request, by session cookie or by the X_QOLO header; both ways end in
 * a SessionStore lookup and give none when their header is missing.
 */
#include "devserver/RequestAuth.h"

#include "devserver/CookieHeader.h"

namespace devserver {

namespace {
std::optional<std::string> cookie(const httplib::Request& req) {
  if (!req.has_header("Cookie")) return std::nullopt;
  return cookieValue(req.get_header_value("Cookie"), kSessionCookie);
}
}  // namespace

std::optional<Session> sessionOfCookie(const httplib::Request& req, SessionStore& sessions) {
  auto id = cookie(req);
  if (!id) return std::nullopt;
  return sessions.bySessionId(*id);
}

std::optional<Session> sessionOfToken(const httplib::Request& req, SessionStore& sessions) {
  if (!req.has_header("X_QOLO")) return std::nullopt;
  auto session = sessions.byToken(req.get_header_value("X_QOLO"));
  if (!session) return std::nullopt;
  auto id = cookie(req);
  // A token without a cookie is enough, but a cookie naming another session rejects even a known
  // token.
  if (id && *id != session->id) return std::nullopt;
  return session;
}

}  // namespace devserver
