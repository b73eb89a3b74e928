/*
 * Answers the CAS login, ticket validation and logout requests. A login ends either in a message
 * page or, when a service is named, in a redirect that carries a service ticket, which the service
 * then presents to serviceValidate. The granting cookie set at login lets later logins skip the
 * form until it expires or logout ends it. Form values, tickets and users are kept in separate
 * members, and the handlers only connect them.
 */
#include "devserver/CasRole.h"

#include <algorithm>

#include "devserver/CasLoginPage.h"
#include "devserver/ConnectionStream.h"
#include "devserver/CookieHeader.h"
#include "devserver/HtmlEscape.h"

namespace devserver {

namespace {
// The optional part accepts the action of the alternate form: /cas/login;jsessionid=ab12 matches,
// /cas/login/x does not.
constexpr const char* kLoginPath = R"(/cas/login(;[^/?]*)?)";
constexpr const char* kHtml = "text/html;charset=UTF-8";

std::optional<std::string> grantingCookie(const httplib::Request& req) {
  if (!req.has_header("Cookie")) return std::nullopt;
  return cookieValue(req.get_header_value("Cookie"), "CASTGC");
}
}  // namespace

// The handlers capture this, so the object must stay where it is for as long as the server may
// call them. The service list starts empty, and until allowService() is called a login that names
// a service is refused.
CasRole::CasRole(RoleServer& server, const std::vector<User>& users, const std::string& formVariant)
    : _Users(users), _Forms(formVariant) {
  server.onGet(kLoginPath, [this](const auto& req, auto& res) { showLogin(req, res); });
  server.onPost(kLoginPath, [this](const auto& req, auto& res) { submitLogin(req, res); });
  server.onGet("/cas/serviceValidate", [this](const auto& req, auto& res) { validate(req, res); });
  server.onGet("/cas/logout", [this](const auto& req, auto& res) { logout(req, res); });
}

bool CasRole::serviceAllowed(const std::string& service) const {
  // Without a '?' find() gives npos and substr() keeps the whole string. The rest must match an
  // entry exactly, so a trailing slash already makes a difference.
  std::string withoutQuery = service.substr(0, service.find('?'));
  return std::find(_AllowedServices.begin(), _AllowedServices.end(), withoutQuery) != _AllowedServices.end();
}

void CasRole::refuseService(httplib::Response& res) const {
  res.status = 400;
  res.set_content("unknown service", "text/plain;charset=UTF-8");
}

void CasRole::answerLoginPage(const std::string& service, const std::string& errorText, httplib::Response& res) {
  res.status = 200;
  // The hidden values work once, so a cached copy of the page would post values that are already
  // used up.
  res.set_header("Cache-Control", "no-store");
  res.set_content(renderLoginPage(_Forms.variant(), _Forms.issue(service), errorText), kHtml);
}

void CasRole::redirectWithTicket(const std::string& service, const std::string& user, httplib::Response& res) {
  const ConnectionStream* connection = ConnectionStream::current();
  // There may be no current connection or no active fault; the ticket is then issued with its
  // normal lifetime.
  const bool expired = connection && connection->activeFault && connection->activeFault->expiredTicket;
  std::string ticket = _Tickets.issueServiceTicket(service, user, expired);
  // The ticket joins an existing query: S becomes S?ticket=ST-..., and S?a=1 becomes
  // S?a=1&ticket=ST-... Callers must have checked the service first, since the ticket goes
  // wherever it points.
  res.set_redirect(service + (service.find('?') == std::string::npos ? "?" : "&") + "ticket=" + ticket, 302);
}

void CasRole::showLogin(const httplib::Request& req, httplib::Response& res) {
  std::string service = req.get_param_value("service");
  if (!service.empty() && !serviceAllowed(service)) return refuseService(res);
  // An unknown or expired granting ticket is no error; control falls through to the login form.
  if (auto tgt = grantingCookie(req)) {
    if (auto user = _Tickets.userOfGrantingTicket(*tgt)) {
      if (!service.empty()) return redirectWithTicket(service, *user, res);
      res.set_content(renderCasMessagePage("Log In Successful", "You are logged in as " + *user + "."), kHtml);
      return;
    }
  }
  answerLoginPage(service, {}, res);
}

void CasRole::submitLogin(const httplib::Request& req, httplib::Response& res) {
  std::string service = req.get_param_value("service");
  if (!service.empty() && !serviceAllowed(service)) return refuseService(res);
  // The form is redeemed before the password is checked, so a wrong password uses it up as well.
  // Both failure answers therefore render a newly issued form. The service comes from the query of
  // the form's action and must equal the one the form was issued for.
  bool formValid = _Forms.redeem(req.params, service);
  std::string user = req.get_param_value("username");
  if (!formValid)
    return answerLoginPage(service, "Your login form has expired or was already used. Please log in again.", res);
  if (!_Users.check(user, req.get_param_value("password"))) return answerLoginPage(service, "Invalid credentials.", res);
  std::string tgt = _Tickets.createGrantingTicket(user);
  // Set before the branch, so the redirect and the message page both carry the cookie.
  res.set_header("Set-Cookie", "CASTGC=" + tgt + "; Path=/cas/; HttpOnly");
  if (!service.empty()) return redirectWithTicket(service, user, res);
  res.set_content(renderCasMessagePage("Log In Successful", "You are logged in as " + user + "."), kHtml);
}

void CasRole::validate(const httplib::Request& req, httplib::Response& res) {
  CasTickets::Validation result = _Tickets.validate(req.get_param_value("ticket"), req.get_param_value("service"));
  std::string xml = "<cas:serviceResponse xmlns:cas=\"http://www.yale.edu/tp/cas\">\n";
  if (result.ok) {
    xml += "  <cas:authenticationSuccess>\n    <cas:user>" + htmlEscape(result.user) +
           "</cas:user>\n  </cas:authenticationSuccess>\n";
  } else {
    // A refusal is still an HTTP 200, and the client must read the outcome from the XML. The code
    // goes in unescaped because CasTickets::validate() sets it to fixed words.
    xml += "  <cas:authenticationFailure code=\"" + result.code + "\">" + htmlEscape(result.message) +
           "</cas:authenticationFailure>\n";
  }
  xml += "</cas:serviceResponse>\n";
  res.set_content(xml, "application/xml;charset=UTF-8");
}

void CasRole::logout(const httplib::Request& req, httplib::Response& res) {
  if (auto tgt = grantingCookie(req)) _Tickets.endGrantingTicket(*tgt);
  // Path must equal the one used at login, or the browser keeps the old cookie. It is cleared even
  // when the request brought none.
  res.set_header("Set-Cookie", "CASTGC=; Path=/cas/; Max-Age=0; Expires=Thu, 01 Jan 1970 00:00:00 GMT; HttpOnly");
  res.set_content(renderCasMessagePage("Logout successful", "You have successfully logged out."), kHtml);
}

}  // namespace devserver
