/*
 * Logs a user in through CAS and gives out the token that API calls present. The path runs from
 * passportLogin, which turns a ticket into a session cookie, to sessionToken, which trades the
 * cookie for a token, to calls such as supportedExtensions, which check the token. All three use
 * the same session store.
 */
#include "devserver/CommunityRole.h"

#include "devserver/RequestAuth.h"

namespace devserver {

namespace {
constexpr const char* kJson = "application/json;charset=UTF-8";

void unauthorized(httplib::Response& res) {
  res.status = 401;
  res.set_content(R"({"errorcode":"401","errormsg":"Not authenticated"})", kJson);
}
}  // namespace

// The service address is fixed here, so the server must already know its base address. That
// address and casUrl must end in a slash, as paths are appended directly.
CommunityRole::CommunityRole(RoleServer& server, SessionStore& sessions, const ServerConfig& config,
                             std::string casUrl, CasValidator validator)
    : _Sessions(sessions),
      _Config(config),
      _CasUrl(std::move(casUrl)),
      _ServiceUrl(server.baseUrl() + "api/passport/login"),
      _Validator(std::move(validator)) {
  server.onGet("/api/passport/login", [this](const auto& req, auto& res) { passportLogin(req, res); });
  server.onGet("/api/index/tk", [this](const auto& req, auto& res) { sessionToken(req, res); });
  server.onGet("/api/media/getsupportedfileextensionspertype",
               [this](const auto& req, auto& res) { supportedExtensions(req, res); });
}

// With a ticket: validate it at CAS and answer 200 at once with the new session (no extra
// redirect). With a session: 200. Otherwise: off to CAS.
void CommunityRole::passportLogin(const httplib::Request& req, httplib::Response& res) {
  if (req.has_param("ticket")) {
    // CAS compares the service as an exact string, so this must be the same value that the
    // redirect below sends.
    auto user = _Validator.validate(_ServiceUrl, req.get_param_value("ticket"));
    // A ticket takes precedence over a cookie: a refused one gives 401 even if the session is
    // good. Redirecting instead could loop, since CAS may issue the next ticket without asking the
    // user.
    if (!user) return unauthorized(res);
    Session session = _Sessions.create(*user);
    res.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + session.id + "; Path=/; HttpOnly");
    res.set_header("Qolo-Auth-Ok", "1");
    res.set_content(R"({"result":{"message":"Authenticated"}})", kJson);
    return;
  }
  if (sessionOfCookie(req, _Sessions)) {
    res.set_header("Qolo-Auth-Ok", "1");
    res.set_content(R"({"result":{"message":"Authenticated"}})", kJson);
    return;
  }
  res.set_redirect(_CasUrl + "cas/login?service=" + httplib::detail::encode_query_param(_ServiceUrl), 302);
}

void CommunityRole::sessionToken(const httplib::Request& req, httplib::Response& res) {
  auto session = sessionOfCookie(req, _Sessions);
  if (!session) return unauthorized(res);
  // The token travels in the header; the body holds just a message.
  res.set_header("X-QOLO", session->token);
  res.set_content(R"({"result":{"message":"Token issued"}})", kJson);
}

void CommunityRole::supportedExtensions(const httplib::Request& req, httplib::Response& res) {
  // Checked by token, so the session cookie alone is not what this call asks for.
  if (!sessionOfToken(req, _Sessions)) return unauthorized(res);
  res.set_content(_Config.extensionsAnswer(), kJson);
}

}  // namespace devserver
