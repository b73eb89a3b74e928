// The community role: its CAS gateway refusals, the session token, the supported extensions.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>

#include "tests/devserver/DevServerFixture.h"
#include "tests/support/TempDir.h"

namespace devserver_test {
namespace {

using nlohmann::json;

TEST_F(DevServerTest, GatewayAndTokenRefuseWhatIsNotASession) {
  CurlSession anonymous;
  // The ticket has the usual ST- form but was not issued by this server, so it must yield neither
  // the success header nor a cookie.
  HttpAnswer badTicket = anonymous.get(serviceUrl() + "?ticket=ST-0123456789abcdef0123456789abcdef");
  EXPECT_EQ(badTicket.status, 401);
  EXPECT_FALSE(badTicket.header("Qolo-Auth-Ok"));
  EXPECT_FALSE(badTicket.header("Set-Cookie"));

  // Asked with the same client, which shows that the refused ticket opened no session either.
  HttpAnswer noSession = anonymous.get(communityAddress("api/index/tk"));
  EXPECT_EQ(noSession.status, 401);
  EXPECT_FALSE(noSession.header("X-QOLO"));

  CurlSession forged;
  // The domain column must be the community's host, or curl would not send the cookie and the
  // check would only repeat the case without a session. Expiry 0 makes it a session cookie.
  forged.addCookie("127.0.0.2\tFALSE\t/\tFALSE\t0\tQOLOSESSION\tdeadbeefdeadbeefdeadbeefdeadbeef");
  EXPECT_EQ(forged.get(communityAddress("api/index/tk")).status, 401);
  // The login route treats an unknown session as not logged on and redirects, where the token
  // route above answers 401.
  EXPECT_EQ(forged.get(serviceUrl()).status, 302);
}

TEST_F(DevServerTest, ExtensionsNeedTheTokenOfALiveSession) {
  CurlSession alice, bob;
  browserLogin(alice, *server, kAlice, kAlicePassword);
  browserLogin(bob, *server, "bob", "bobs-own-secret");
  const std::string aliceToken = fetchToken(alice, *server), bobToken = fetchToken(bob, *server);
  const std::string address = communityAddress("api/media/getsupportedfileextensionspertype");

  CurlSession cookieless;  // the token alone is enough
  EXPECT_EQ(cookieless.get(address, false, {"X_QOLO: " + aliceToken}).status, 200);
  EXPECT_EQ(cookieless.get(address).status, 401);
  // One extra character must be enough for a refusal, so a match on the beginning of the token
  // does not count.
  EXPECT_EQ(cookieless.get(address, false, {"X_QOLO: " + aliceToken + "x"}).status, 401);
  EXPECT_EQ(cookieless.get(address, false, {"X-QOLO: " + aliceToken}).status, 401) << "the request header has an underscore";
  // Cookie and token are both valid here but belong to different sessions. A token that works
  // without cookies is still refused when the cookie names someone else.
  EXPECT_EQ(alice.get(address, false, {"X_QOLO: " + bobToken}).status, 401) << "token of another session";
}

TEST_F(DevServerTest, ExtensionsAnswerHasTheShapeTheClientReads) {
  CurlSession browser;
  browserLogin(browser, *server, kAlice, kAlicePassword);
  HttpAnswer a = browser.get(communityAddress("api/media/getsupportedfileextensionspertype"), false,
                             {"X_QOLO: " + fetchToken(browser, *server), "Accept: application/json"});
  ASSERT_EQ(a.status, 200);
  json root = json::parse(a.body);
  const json& result = root.at("result");
  for (const char* type : {"picture", "video", "sound", "3d_model", "document", "drawing"}) {
    ASSERT_TRUE(result.at(type).is_array()) << type;
    // result is const, where operator[] requires an existing key; the at() in the assertion above
    // has already established that.
    for (const auto& ext : result[type]) {
      std::string e = ext.get<std::string>();
      // "kvmd" passes, ".kvmd" and "KVMD" do not. The lambda takes unsigned char because isupper
      // is undefined for negative values.
      EXPECT_TRUE(!e.empty() && e.find('.') == std::string::npos &&
                  std::none_of(e.begin(), e.end(), [](unsigned char c) { return std::isupper(c); }))
          << e;
    }
  }
  auto has = [&](const char* type, const char* ext) {
    return std::find(result[type].begin(), result[type].end(), ext) != result[type].end();
  };
  EXPECT_TRUE(has("3d_model", "kvmd"));
  EXPECT_TRUE(has("document", "pdf"));
  const json& maxsize = result.at("maxsize");
  // A size limit can arrive as text, as an integer or not at all. The default configuration has to
  // show all three forms, so that a client tested against it meets each of them.
  bool someText = false, someMissing = false, someInteger = false;
  for (const char* type : {"picture", "video", "sound", "3d_model", "document", "drawing"}) {
    if (!maxsize.contains(type)) someMissing = true;
    else if (maxsize[type].is_string()) someText = std::stoll(maxsize[type].get<std::string>()) > 0;
    else someInteger = maxsize[type].is_number_integer();
  }
  EXPECT_TRUE(someText && someMissing && someInteger) << maxsize.dump();
}

TEST(DevServerConfig, ConfigurationFileDecidesTypesLimitsAndCommunities) {
  TempDir dir;
  std::string file = dir.write("config.json", R"({
    "mediaTypes": [
      {"type": "picture", "extensions": ["png"], "maxsize": 1000},
      {"type": "3d_model", "extensions": ["kvmd", "png"], "maxsize": "2048"},
      {"type": "drawing", "extensions": []}
    ],
    "communities": [{"id": "77", "name": "Only one"}]
  })");
  devserver::Options options = testOptions();
  options.configFile = file;
  devserver::DevServer server(options);
  CurlSession browser;
  browserLogin(browser, server, kAlice, kAlicePassword);
  HttpAnswer a = browser.get(server.communityUrl() + "api/media/getsupportedfileextensionspertype", false,
                             {"X_QOLO: " + fetchToken(browser, server)});
  // Comparing parsed values ignores key order and spacing but not types: 1000 stays a number and
  // "2048" stays text. "drawing" has no limit and is therefore absent from maxsize, though its
  // empty list is still reported.
  EXPECT_EQ(json::parse(a.body), json::parse(R"({"result": {"picture": ["png"], "3d_model": ["kvmd", "png"],
      "drawing": [], "maxsize": {"picture": 1000, "3d_model": "2048"}}})"));

  // In turn: a root that is not an object, mediaTypes that is not a list, a fractional limit, a
  // community without an id, and text that is not JSON.
  for (const char* broken : {"[1,2]", R"({"mediaTypes": {"type": "x"}})", R"({"mediaTypes": [{"type": "x", "maxsize": 1.5}]})",
                             R"({"communities": [{"name": "no id"}]})", "not json"}) {
    options.configFile = dir.write("broken.json", broken);
    // The braces matter: DevServer(options) as a statement would declare a new variable named
    // options instead of building a server from the existing one.
    EXPECT_THROW(devserver::DevServer{options}, std::runtime_error) << broken;
  }
  // A configuration file that was named but does not exist is an error, not a reason to use the
  // defaults.
  options.configFile = (dir.path() / "missing.json").string();
  EXPECT_THROW(devserver::DevServer{options}, std::runtime_error);
}

}  // namespace
}  // namespace devserver_test
