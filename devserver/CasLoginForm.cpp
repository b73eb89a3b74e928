/*
 * Hands out login forms with one-time hidden values and checks posts against them. issue() files
 * the values under that of the key field, and redeem() looks a post up by the same field, so the
 * field chosen in the constructor must be one that issue() puts in the form. An entry leaves the
 * shared table when redeemed or, once expired, at a later issue().
 */
#include "devserver/CasLoginForm.h"

#include <stdexcept>

#include "devserver/RandomToken.h"

namespace devserver {

namespace {
constexpr auto kFormLifetime = std::chrono::minutes(30);

// A value with characters that must be percent-encoded when the form is submitted.
std::string flowKey() {
  std::string raw = randomToken();
  // A '+' posted without encoding is decoded as a space, so redeem() then sees a different value.
  // The token needs at least 10 characters, or substr(10) throws.
  return "e1s1_" + raw.substr(0, 10) + "+/" + raw.substr(10) + "==";
}

std::string serviceQuery(const std::string& service) {
  return service.empty() ? std::string() : "?service=" + httplib::detail::encode_query_param(service);
}
}  // namespace

CasLoginForms::CasLoginForms(std::string variant) : _Variant(std::move(variant)) {
  if (_Variant == "standard")
    _KeyField = "lt";
  else if (_Variant == "alternate")
    _KeyField = "csrf_token";
  else
    throw std::runtime_error("unknown login form variant: " + _Variant);
}

LoginForm CasLoginForms::issue(const std::string& service) {
  LoginForm form;
  if (_Variant == "standard") {
    form.hidden = {{"lt", randomToken("LT-")}, {"execution", randomToken("e1s1-")}, {"_eventId", "submit"}};
    form.action = "/cas/login" + serviceQuery(service);
  } else {
    form.hidden = {{"flowExecutionKey", flowKey()}, {"csrf_token", randomToken()}};
    form.action = "/cas/login;jsessionid=" + randomToken().substr(0, 24) + serviceQuery(service);
  }
  std::string key;
  for (const auto& [name, value] : form.hidden)
    if (name == _KeyField) key = value;
  std::lock_guard lock(_Mutex);
  auto now = Clock::now();
  std::erase_if(_Issued, [&](const auto& entry) { return entry.second.expires < now; });
  _Issued[key] = {form.hidden, service, now + kFormLifetime};
  return form;
}

bool CasLoginForms::redeem(const httplib::Params& posted, const std::string& service) {
  auto keyIt = posted.find(_KeyField);
  if (keyIt == posted.end()) return false;
  Issued issued;
  {
    std::lock_guard lock(_Mutex);
    auto it = _Issued.find(keyIt->second);
    if (it == _Issued.end()) return false;
    // Taking the entry out under the lock means two simultaneous posts of one form cannot both
    // succeed; the comparison below then needs no lock.
    issued = std::move(it->second);
    _Issued.erase(it);
  }
  if (issued.expires < Clock::now() || issued.service != service) return false;
  for (const auto& [name, value] : issued.hidden) {
    // Other posted fields, such as username, are ignored, but a hidden field sent twice fails the
    // count.
    if (posted.count(name) != 1 || posted.find(name)->second != value) return false;
  }
  return true;
}

}  // namespace devserver
