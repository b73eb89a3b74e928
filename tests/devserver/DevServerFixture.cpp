/*
 * Provides the accounts the tests share and takes a CurlSession through login and token retrieval.
 * The overloads that take a server pass its first community address to those that take an address.
 * fetchToken relies on the session cookie that browserLogin left in the same CurlSession, and
 * gives "" without one.
 */
#include "tests/devserver/DevServerFixture.h"

namespace devserver_test {

devserver::Options testOptions(const std::string& variant) {
  devserver::Options options;
  options.users = {{kAlice, kAlicePassword}, {"bob", "bobs-own-secret"}};
  options.loginFormVariant = variant;
  return options;
}

HttpAnswer browserLogin(CurlSession& browser, const devserver::DevServer& server, const std::string& user,
                        const std::string& password) {
  return browserLogin(browser, server.communityUrl(), user, password);
}

HttpAnswer browserLogin(CurlSession& browser, const std::string& communityUrl, const std::string& user,
                        const std::string& password) {
  HttpAnswer page = browser.get(communityUrl + "api/passport/login", true);
  auto form = findLoginForm(page.body);
  // No form means there is nothing to fill in, for instance when CAS already knows the browser, so
  // that answer is the result.
  if (!form) return page;
  Fields fields = form->hidden;
  fields.emplace_back(form->userField, user);
  fields.emplace_back(form->passwordField, password);
  return browser.postForm(resolveAction(page.effectiveUrl, form->action), fields, true);
}

std::string fetchToken(CurlSession& browser, const devserver::DevServer& server) {
  return fetchToken(browser, server.communityUrl());
}

std::string fetchToken(CurlSession& browser, const std::string& communityUrl) {
  return browser.get(communityUrl + "api/index/tk").header("X-QOLO").value_or("");
}

}  // namespace devserver_test
