// The community's start page, a second community instance beside the first, and downloads under
// the stored file name.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "devserver/ContentDisposition.h"
#include "devserver/ServerConfig.h"
#include "tests/devserver/DevServerFixture.h"

namespace devserver_test {
namespace {

using nlohmann::json;

// Keeps the users of testOptions(), so one set of accounts serves both instances.
devserver::Options twoInstances() {
  devserver::Options options = testOptions();
  options.secondCommunity = true;
  return options;
}

// Authorises itself only by the token in X_QOLO, so the session passed in may be one without
// cookies. Answers the new id_media, or "" when the body is not JSON or has no "result"; callers
// assert on that before they build a media address from it.
std::string uploadTo(CurlSession& browser, const std::string& communityUrl, const std::string& token,
                     const std::string& fileName, const std::string& bytes) {
  // "Expect:" with nothing after the colon makes curl drop that header, so it does not hold back
  // the body waiting for a 100 Continue.
  HttpAnswer a = browser.postMultipart(communityUrl + "api/media/addmedia/include_documents/true", fileName, bytes,
                                       {{"community_id", "1001"}, {"title", "t"}}, {"X_QOLO: " + token, "Expect:"});
  // With exceptions turned off a non-JSON error page gives a discarded value, which the next line
  // turns into "".
  json answer = json::parse(a.body, nullptr, false);
  if (answer.is_discarded() || !answer.contains("result")) return "";
  return answer["result"]["mediaUploaded"].value("id_media", "");
}

TEST(CommunityInstances, SecondInstanceHasItsOwnAddressSessionsTokensAndMedia) {
  devserver::DevServer server(twoInstances());
  auto urls = server.communityUrls();
  ASSERT_EQ(urls.size(), 2u);
  EXPECT_EQ(urls[0], server.communityUrl());
  // rfind with position 0 is a starts-with test; the port is left out because it differs from run
  // to run.
  EXPECT_EQ(urls[1].rfind("http://127.0.0.3:", 0), 0u) << urls[1];

  // One browser, one CAS login, a session on each instance: the second login needs no password.
  CurlSession browser;
  EXPECT_EQ(browserLogin(browser, urls[0], kAlice, kAlicePassword).header("Qolo-Auth-Ok"), "1");
  // Following redirects takes the browser to CAS and back. Cookies are matched by host and not by
  // port, so the two session cookies stay apart in one store because the instances have different
  // addresses.
  EXPECT_EQ(browser.get(urls[1] + "api/passport/login", true).header("Qolo-Auth-Ok"), "1");
  std::string first = fetchToken(browser, urls[0]), second = fetchToken(browser, urls[1]);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  // The index follows the order of communityUrls(): what the server has recorded for each instance
  // must equal what its token route handed out.
  EXPECT_EQ(server.tokenOfUser(kAlice, 0), first);
  EXPECT_EQ(server.tokenOfUser(kAlice, 1), second);

  const std::string extensions = "api/media/getsupportedfileextensionspertype";
  CurlSession tool;  // no cookies: the token alone decides
  EXPECT_EQ(tool.get(urls[1] + extensions, false, {"X_QOLO: " + second}).status, 200);
  EXPECT_EQ(tool.get(urls[1] + extensions, false, {"X_QOLO: " + first}).status, 401) << "a token of the other instance";

  std::string id = uploadTo(tool, urls[1], second, "part.kvmd", "solid");
  ASSERT_FALSE(id.empty());
  // The upload went to the second instance, so the first must stay empty and the id must lead
  // nowhere there, hence the 404 at the end.
  EXPECT_TRUE(server.media(0).empty());
  ASSERT_EQ(server.media(1).size(), 1u);
  EXPECT_EQ(server.media(1)[0].id, id);
  EXPECT_EQ(tool.get(urls[1] + "media/" + id + "/file").body, "solid");
  EXPECT_EQ(tool.get(urls[0] + "media/" + id + "/file").status, 404);
}

TEST(CommunityInstances, TicketForOneInstanceIsRefusedByTheOther) {
  devserver::DevServer server(twoInstances());
  auto urls = server.communityUrls();
  CurlSession browser;
  browserLogin(browser, urls[0], kAlice, kAlicePassword);
  // Redirects are not followed, since that would deliver the ticket to the first instance instead
  // of leaving it in the Location header.
  std::string location = browser.get(server.casUrl() + "cas/login?service=" + urls[0] + "api/passport/login")
                             .header("Location")
                             .value_or("");
  size_t at = location.find("ticket=");
  ASSERT_NE(at, std::string::npos) << location;
  // A fresh session, so no cookie from the login can influence the answer.
  CurlSession other;
  // substr(at) keeps everything from "ticket=" on, so ".../login?ticket=ST-1" supplies
  // "ticket=ST-1" as the query for the second instance.
  EXPECT_EQ(other.get(urls[1] + "api/passport/login?" + location.substr(at)).status, 401);
  EXPECT_FALSE(other.cookie("QOLOSESSION"));
}

TEST(CommunityInstances, ConfigurationNamesTheInstances) {
  auto config = devserver::ServerConfig::fromJsonText(R"({"instances": [{"name": "Plant A"}, {"name": "Plant B"}]})");
  EXPECT_EQ(config.instanceNames(), (std::vector<std::string>{"Plant A", "Plant B"}));
  // Two instances are already configured, so asking for at least two must add none.
  config.ensureInstances(2);
  EXPECT_EQ(config.instanceNames().size(), 2u);
  EXPECT_EQ(devserver::ServerConfig::defaults().instanceNames().size(), 1u);
  // An empty list, an entry without a name and a string in place of the list each have to throw.
  for (const char* bad : {R"({"instances": []})", R"({"instances": [{"id": 1}]})", R"({"instances": "x"})"})
    EXPECT_THROW(devserver::ServerConfig::fromJsonText(bad), std::runtime_error) << bad;
}

TEST_F(DevServerTest, StartPageLinksToTheSharePageAndTheMediaListing) {
  CurlSession browser;
  HttpAnswer root = browser.get(server->communityUrl());
  ASSERT_EQ(root.status, 200);
  EXPECT_NE(root.body.find(R"(href="/?page=sharefromkoradev")"), std::string::npos) << root.body;
  EXPECT_NE(root.body.find(R"(href="/media")"), std::string::npos) << root.body;

  HttpAnswer share = browser.get(server->communityUrl() + "?page=sharefromkoradev");
  EXPECT_EQ(share.status, 200);
  EXPECT_NE(share.body.find("id=\"share-form\""), std::string::npos);
  // Checks only that the header is present, not what it says.
  EXPECT_TRUE(share.header("Content-Security-Policy"));
  EXPECT_EQ(browser.get(server->communityUrl() + "media").status, 200);
  // An unknown page name must give 404 and not fall back to the start page.
  EXPECT_EQ(browser.get(server->communityUrl() + "?page=other").status, 404);
  EXPECT_EQ(browser.get(server->communityUrl() + "static/share.js").header("Content-Type"),
            "text/javascript;charset=UTF-8");
}

TEST_F(DevServerTest, DownloadKeepsTheStoredFileName) {
  CurlSession browser;
  browserLogin(browser, *server, kAlice, kAlicePassword);
  std::string id = uploadTo(browser, server->communityUrl(), fetchToken(browser, *server),
                            "Bracket; rev 50% \xC3\x9Cn\xC3\xAF.kvmd", "mesh");
  ASSERT_FALSE(id.empty());
  HttpAnswer file = browser.get(server->communityUrl() + "media/" + id + "/file");
  EXPECT_EQ(file.body, "mesh");
  // In the quoted fallback "%" and each two-byte letter become one "_", while ";" and spaces may
  // stay inside the quotes. The filename* form keeps the exact name by escaping bytes: ";" is %3B,
  // "%" is %25 and C3 9C is %C3%9C.
  EXPECT_EQ(file.header("Content-Disposition"),
            "attachment; filename=\"Bracket; rev 50_ _n_.kvmd\"; "
            "filename*=UTF-8''Bracket%3B%20rev%2050%25%20%C3%9Cn%C3%AF.kvmd");
}

// Quote, backslash, CR and LF each become "_" in the fallback, so "x\r\nSet" gives "x__Set" and
// cannot start a header line of its own. The three bytes E2 82 AC form one character and so give a
// single "_".
TEST(ContentDisposition, NothingInTheNameCanBreakTheHeader) {
  struct Case {
    const char* name;
    const char* header;
  } cases[] = {
      {"gear.kvmd", "attachment; filename=\"gear.kvmd\"; filename*=UTF-8''gear.kvmd"},
      {"a\"b\\c.pdf", "attachment; filename=\"a_b_c.pdf\"; filename*=UTF-8''a%22b%5Cc.pdf"},
      {"x\r\nSet-Cookie: y", "attachment; filename=\"x__Set-Cookie: y\"; filename*=UTF-8''x%0D%0ASet-Cookie%3A%20y"},
      {"\xE2\x82\xAC.txt", "attachment; filename=\"_.txt\"; filename*=UTF-8''%E2%82%AC.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(devserver::attachmentDisposition(c.name), c.header) << c.name;
}

}  // namespace
}  // namespace devserver_test
