#pragma once
#include <httplib.h>

#include <optional>

#include "devserver/SessionStore.h"

namespace devserver {

inline constexpr const char* kSessionCookie = "QOLOSESSION";

// The live session named by the request's session cookie.
std::optional<Session> sessionOfCookie(const httplib::Request& req, SessionStore& sessions);

// The live session whose token the request carries in "X_QOLO". When the request also carries a
// session cookie, it must name that same session.
std::optional<Session> sessionOfToken(const httplib::Request& req, SessionStore& sessions);

}  // namespace devserver
