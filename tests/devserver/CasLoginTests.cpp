// The CAS role as a browser meets it: form, hidden one-time values, cookie, tickets, logout.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cctype>
#include <set>

#include "tests/devserver/DevServerFixture.h"

namespace devserver_test {
namespace {

// Percent-encodes a query value. Letters, digits and the four marks - _ . ~ stay, and every other
// byte becomes % and two hex digits, so a service address with its own ? and & remains a single
// parameter.
std::string encoded(const std::string& text) {
  std::string out;
  static const char* hex = "0123456789ABCDEF";
  // The bytes must be unsigned: a negative char is not allowed for isalnum and would give a
  // negative index into hex.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // The high half of the byte comes first. A colon is 0x3A, so 3 gives '3', 10 gives 'A', and
      // the result is %3A.
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Takes everything behind the seven characters of "ticket=", so the ticket must be the last
// parameter of the address. Without a ticket the result is empty.
std::string ticketOf(const std::string& location) {
  size_t at = location.find("ticket=");
  return at == std::string::npos ? std::string() : location.substr(at + 7);
}

std::set<std::string> names(const Fields& fields) {
  std::set<std::string> out;
  for (const auto& f : fields) out.insert(f.first);
  return out;
}

// One of the two is filled, depending on whether CAS answered with a success or a failure element;
// the other stays empty.
struct Validation {
  std::string user, failureCode;
};

// Asks CAS about a ticket the way a service does, from a new session without cookies, so the
// answer depends on the service and the ticket alone. Refusals also come with status 200 and are
// told only by the XML.
Validation validate(const devserver::DevServer& server, const std::string& service, const std::string& ticket) {
  CurlSession client;
  HttpAnswer a = client.get(server.casUrl() + "cas/serviceValidate?service=" + encoded(service) +
                            "&ticket=" + encoded(ticket));
  EXPECT_EQ(a.status, 200);
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(a.body.c_str())) << a.body;
  // pugixml does not resolve namespaces, so the prefix is part of each element name and the
  // declaration is checked as an ordinary attribute. Missing nodes read as empty text, so no test
  // for their presence is needed.
  pugi::xml_node response = doc.child("cas:serviceResponse");
  EXPECT_STREQ(response.attribute("xmlns:cas").value(), "http://www.yale.edu/tp/cas");
  return {response.child("cas:authenticationSuccess").child("cas:user").text().get(),
          response.child("cas:authenticationFailure").attribute("code").value()};
}

// Each test gets its own server, started with the form variant named by the parameter.
class CasFormVariantTest : public ::testing::TestWithParam<std::string> {
 protected:
  devserver::DevServer server{testOptions(GetParam())};
};

// Follows one browser through a wrong password, a replay of used form values and a proper login.
// Each attempt takes its hidden values from an earlier page, so the order of the steps matters.
TEST_P(CasFormVariantTest, BrowserFlowFromFormToSessionToken) {
  CurlSession browser;
  const std::string service = server.communityUrl() + "api/passport/login";

  HttpAnswer gateway = browser.get(service);
  ASSERT_EQ(gateway.status, 302);
  EXPECT_EQ(gateway.header("Location"), server.casUrl() + "cas/login?service=" + encoded(service));

  HttpAnswer page = browser.get(*gateway.header("Location"));
  ASSERT_EQ(page.status, 200);
  auto form = findLoginForm(page.body);
  ASSERT_TRUE(form) << page.body;
  EXPECT_EQ(form->userField, "username");
  EXPECT_EQ(form->passwordField, "password");
  if (GetParam() == "standard") {
    // Compared as a set, so this line says nothing about order. The indexed checks below it do:
    // the LT- value must be first and _eventId third.
    EXPECT_EQ(names(form->hidden), (std::set<std::string>{"lt", "execution", "_eventId"}));
    EXPECT_EQ(form->hidden[0].second.rfind("LT-", 0), 0u);
    EXPECT_EQ(form->hidden[2], (std::pair<std::string, std::string>{"_eventId", "submit"}));
  } else {
    EXPECT_EQ(names(form->hidden), (std::set<std::string>{"csrf_token", "flowExecutionKey"}));
    EXPECT_NE(form->action.find("/cas/login;jsessionid="), std::string::npos) << form->action;
  }
  // The form's action may be relative, so it is resolved against the address the page was finally
  // loaded from.
  const std::string action = resolveAction(page.effectiveUrl, form->action);
  // All three attempts post to the action of the first page; only the hidden values and the
  // password change.
  auto submit = [&](const Fields& hidden, const std::string& password) {
    Fields fields = hidden;
    fields.emplace_back("username", kAlice);
    fields.emplace_back("password", password);
    return browser.postForm(action, fields);
  };

  HttpAnswer wrong = submit(form->hidden, "not the password");
  EXPECT_EQ(wrong.status, 200);
  EXPECT_NE(wrong.body.find("Invalid credentials."), std::string::npos);
  EXPECT_FALSE(wrong.header("Set-Cookie"));
  auto fresh = findLoginForm(wrong.body);
  ASSERT_TRUE(fresh);
  // The complete lists of names and values are compared, so one renewed value is enough to make
  // them differ.
  EXPECT_NE(fresh->hidden, form->hidden);

  // The password is right this time, so the refusal can only come from the hidden values, which
  // the wrong attempt has already spent.
  HttpAnswer replayed = submit(form->hidden, kAlicePassword);  // used-up one-time values
  EXPECT_EQ(replayed.status, 200);
  EXPECT_FALSE(replayed.header("Set-Cookie"));
  EXPECT_FALSE(browser.cookie("CASTGC"));

  // The values come from the page that answered the replay, which is the latest form this browser
  // has received.
  auto current = findLoginForm(replayed.body);
  ASSERT_TRUE(current);
  HttpAnswer accepted = submit(current->hidden, kAlicePassword);
  ASSERT_EQ(accepted.status, 302) << accepted.body;
  // A missing header becomes an empty text, so the checks below fail with a message instead of
  // reading an empty optional.
  std::string cookie = accepted.header("Set-Cookie").value_or("");
  EXPECT_EQ(cookie.rfind("CASTGC=TGT-", 0), 0u) << cookie;
  EXPECT_NE(cookie.find("; Path=/cas/"), std::string::npos);
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
  std::string location = accepted.header("Location").value_or("");
  EXPECT_EQ(location.rfind(service + "?ticket=ST-", 0), 0u) << location;

  // Opening this address hands the ticket to the community server, which then sets a session
  // cookie of its own.
  HttpAnswer back = browser.get(location);
  EXPECT_EQ(back.status, 200);
  EXPECT_EQ(back.header("Qolo-Auth-Ok"), "1");
  std::string session = back.header("Set-Cookie").value_or("");
  EXPECT_EQ(session.rfind("QOLOSESSION=", 0), 0u);
  EXPECT_NE(session.find("Path=/"), std::string::npos);
  EXPECT_NE(session.find("HttpOnly"), std::string::npos);

  std::string token = fetchToken(browser, server);
  EXPECT_FALSE(token.empty());
  // The token the browser obtains must be the one the server holds for this user, and asking again
  // must not create another.
  EXPECT_EQ(token, server.tokenOfUser(kAlice));
  EXPECT_EQ(fetchToken(browser, server), token) << "one token per session";
}

INSTANTIATE_TEST_SUITE_P(FormVariants, CasFormVariantTest, ::testing::Values("standard", "alternate"));

TEST_F(DevServerTest, LiveCasSessionAuthenticatesThroughRedirectsAlone) {
  CurlSession first;
  ASSERT_EQ(browserLogin(first, *server, kAlice, kAlicePassword).header("Qolo-Auth-Ok"), "1");
  std::string tgt = first.cookie("CASTGC").value_or("");
  ASSERT_FALSE(tgt.empty());

  CurlSession second;  // only the CAS cookie, no community session
  // This is a cookie file line with seven fields separated by tabs: domain, subdomain flag, path,
  // secure flag, expiry, name and value. Expiry 0 makes it a session cookie.
  second.addCookie("127.0.0.1\tFALSE\t/cas/\tFALSE\t0\tCASTGC\t" + tgt);
  // The first login also made requests. They are dropped so that the list shows only those of the
  // second browser.
  server->clearRequests();
  // Redirects are followed here, so one call goes to the community, to CAS and back with the
  // ticket. No form is filled in on the way.
  HttpAnswer a = second.get(serviceUrl(), true);
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.header("Qolo-Auth-Ok"), "1");
  std::vector<std::string> seen;
  for (const auto& r : server->requests()) seen.push_back(r.role + " " + r.path);
  // The ticket arrives at the community before the community asks CAS about it.
  EXPECT_EQ(seen, (std::vector<std::string>{"community /api/passport/login", "cas /cas/login",
                                            "community /api/passport/login", "cas /cas/serviceValidate"}));
  EXPECT_NE(fetchToken(second, *server), fetchToken(first, *server)) << "a new session, a new token";

  // The login address written with the service unencoded, as the module writes it.
  HttpAnswer direct = second.get(casAddress("cas/login?service=" + serviceUrl()));
  EXPECT_EQ(direct.status, 302);
  EXPECT_EQ(direct.header("Location").value_or("").rfind(serviceUrl() + "?ticket=ST-", 0), 0u);
}

TEST_F(DevServerTest, ServiceTicketsAreSingleUseAndBoundToTheirService) {
  CurlSession browser;
  browserLogin(browser, *server, kAlice, kAlicePassword);
  // The browser already has its CAS session, so each call yields a new service ticket without
  // another login.
  auto newTicket = [&] {
    return ticketOf(browser.get(casAddress("cas/login?service=" + encoded(serviceUrl()))).header("Location").value_or(""));
  };

  std::string ticket = newTicket();
  ASSERT_EQ(ticket.rfind("ST-", 0), 0u);
  // The prefix has three characters, and 32 characters of at least four bits each make 128 bits.
  // Only the length is checked.
  EXPECT_GE(ticket.size(), 3u + 32u) << "at least 128 random bits";
  Validation ok = validate(*server, serviceUrl(), ticket);
  EXPECT_EQ(ok.user, kAlice);
  EXPECT_EQ(ok.failureCode, "");
  EXPECT_EQ(validate(*server, serviceUrl(), ticket).failureCode, "INVALID_TICKET") << "reused";

  std::string other = newTicket();
  // The ticket was issued for the address without a query, and the comparison is exact, so adding
  // "?next=x" is enough for a refusal.
  EXPECT_EQ(validate(*server, serviceUrl() + "?next=x", other).failureCode, "INVALID_SERVICE");
  // Service and ticket match this time. The refusal shows that the failed attempt before it has
  // already used the ticket up.
  EXPECT_EQ(validate(*server, serviceUrl(), other).failureCode, "INVALID_TICKET") << "spent by the failed try";
  EXPECT_EQ(validate(*server, serviceUrl(), "ST-forged").failureCode, "INVALID_TICKET");
  EXPECT_EQ(validate(*server, "", newTicket()).failureCode, "INVALID_REQUEST");
}

TEST_F(DevServerTest, UnknownServicesGetNoTicket) {
  CurlSession browser;
  // The browser is logged in first, so a refusal below is due to the service address and not to a
  // missing session.
  browserLogin(browser, *server, kAlice, kAlicePassword);
  ASSERT_TRUE(browser.cookie("CASTGC"));
  // The list covers a foreign host, a path that climbs out, an allowed address with one more
  // character, another path on the same server and another loopback address. A plain prefix
  // comparison would accept the second and the third.
  const std::vector<std::string> refused = {
      "http://attacker.invalid/api/passport/login",
      serviceUrl() + "/../../elsewhere",
      serviceUrl() + "x",
      server->communityUrl() + "api/passport/logout",
      "http://127.0.0.2:1/api/passport/login",
  };
  for (const auto& service : refused) {
    HttpAnswer a = browser.get(casAddress("cas/login?service=" + encoded(service)));
    EXPECT_EQ(a.status, 400) << service;
    EXPECT_NE(a.body.find("unknown service"), std::string::npos) << service;
    EXPECT_FALSE(a.header("Location")) << service;
  }
  // The posted name and password are right, so the service address alone must stop the login, and
  // no cookie may be set.
  HttpAnswer post = browser.postForm(casAddress("cas/login?service=" + encoded(refused[0])),
                                     {{"username", kAlice}, {"password", kAlicePassword}});
  EXPECT_EQ(post.status, 400);
  EXPECT_FALSE(post.header("Set-Cookie"));
  // The counterpart to the refusals: an allowed address with a query added still gets its
  // redirect.
  EXPECT_EQ(browser.get(casAddress("cas/login?service=" + encoded(serviceUrl() + "?a=b"))).status, 302)
      << "the query of an allowed service is its own business";
}

TEST_F(DevServerTest, LogoutEndsTheCasSession) {
  CurlSession browser;
  browserLogin(browser, *server, kAlice, kAlicePassword);
  // The value is saved before the logout, because the browser loses the cookie with it.
  std::string tgt = browser.cookie("CASTGC").value_or("");
  ASSERT_FALSE(tgt.empty());

  HttpAnswer out = browser.get(casAddress("cas/logout"));
  EXPECT_EQ(out.status, 200);
  std::string cleared = out.header("Set-Cookie").value_or("");
  // An empty value together with Max-Age=0 makes the browser drop the cookie. The path must be the
  // one it was set with, or the old cookie would remain.
  EXPECT_EQ(cleared.rfind("CASTGC=;", 0), 0u) << cleared;
  EXPECT_NE(cleared.find("Path=/cas/"), std::string::npos);
  EXPECT_NE(cleared.find("Max-Age=0"), std::string::npos);
  EXPECT_EQ(browser.cookie("CASTGC").value_or(""), "");
  EXPECT_TRUE(findLoginForm(browser.get(casAddress("cas/login?service=" + encoded(serviceUrl()))).body));

  // Clearing the cookie affects only the browser. A second session sends the old value by hand to
  // show that the server has ended the ticket as well.
  CurlSession stale;  // still presenting the ended ticket-granting ticket
  stale.addCookie("127.0.0.1\tFALSE\t/cas/\tFALSE\t0\tCASTGC\t" + tgt);
  // A live ticket would give a redirect with a service ticket here; the ended one leads back to
  // the login form with status 200.
  HttpAnswer again = stale.get(casAddress("cas/login?service=" + encoded(serviceUrl())));
  EXPECT_EQ(again.status, 200);
  EXPECT_FALSE(again.header("Location"));
  EXPECT_TRUE(findLoginForm(again.body));
}

TEST_F(DevServerTest, UserWithoutPasswordOrUnknownUserCannotLogOn) {
  // Among the cases are an unknown user with another user's valid password and the right password
  // with a blank added, which must not be trimmed away.
  for (auto [user, password] : {std::pair<std::string, std::string>{"mallory", kAlicePassword},
                                {kAlice, ""}, {"", ""}, {kAlice, std::string(kAlicePassword) + " "}}) {
    // A new session for each case, so that no cookie can carry over from one to the next.
    CurlSession browser;
    HttpAnswer a = browserLogin(browser, *server, user, password);
    // A refused login is answered with the form page and status 200, so only the text and the
    // missing cookie tell it apart.
    EXPECT_EQ(a.status, 200) << user;
    EXPECT_NE(a.body.find("Invalid credentials."), std::string::npos) << user;
    EXPECT_FALSE(browser.cookie("CASTGC")) << user;
  }
}

}  // namespace
}  // namespace devserver_test
