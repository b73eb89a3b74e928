#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "devserver/DevServer.h"
#include "tests/devserver/CurlSession.h"
#include "tests/devserver/HtmlLoginForm.h"

namespace devserver_test {

inline constexpr const char* kAlice = "alice";
inline constexpr const char* kAlicePassword = "correct horse & battery=staple";

devserver::Options testOptions(const std::string& variant = "standard");

// A real devserver on ephemeral ports for each test.
class DevServerTest : public ::testing::Test {
 protected:
  void SetUp() override { server = std::make_unique<devserver::DevServer>(testOptions()); }
  void TearDown() override { server.reset(); }

  std::string serviceUrl() const { return server->communityUrl() + "api/passport/login"; }
  std::string communityAddress(const std::string& path) const { return server->communityUrl() + path; }
  std::string casAddress(const std::string& path) const { return server->casUrl() + path; }

  std::unique_ptr<devserver::DevServer> server;
};

// Logs on the way a browser does: passport/login, redirected to the CAS form, form submitted,
// redirects followed back. Answers the final answer (passport/login with the ticket).
HttpAnswer browserLogin(CurlSession& browser, const devserver::DevServer& server, const std::string& user,
                        const std::string& password);
// The same on the community instance at the given address.
HttpAnswer browserLogin(CurlSession& browser, const std::string& communityUrl, const std::string& user,
                        const std::string& password);

// The session token of a logged-on browser (api/index/tk).
std::string fetchToken(CurlSession& browser, const devserver::DevServer& server);
std::string fetchToken(CurlSession& browser, const std::string& communityUrl);

}  // namespace devserver_test
