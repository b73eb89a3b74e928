// The share page in real headless Chromium, with the host's binding as the host's panel sets it up:
// the picks from the configuration, the notifications as the host decodes them, uploadDone, the
// server change between two instances, and the page opened without the host.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/devserver/BrowserPage.h"
#include "tests/devserver/DevServerFixture.h"
#include "tests/devserver/HostNotificationDecoding.h"

namespace devserver_test {
namespace {

using nlohmann::json;

// A community whose id and name hold what could break the page or the encoding.
const std::string kTrickyId = "id %3A \"q\" \\ {x}|[y],<z>^/%";
// Written raw into a script, the closing tag in this name would end it early; written raw into
// HTML, it would make a bold element. The escapes are UTF-8 for accented letters.
const std::string kTrickyName = "<b>Bold</b> & </script><!-- \xC3\x9Cn\xC3\xAF";

std::string configText() {
  // nlohmann turns a braced list into an object when each element is a pair starting with a
  // string, hence the extra braces around objects inside arrays. "picture" has no label, so that
  // the page must fall back to the type.
  json config = {{"instances", {{{"name", "Main site"}}, {{"name", "Second site"}}}},
                 {"communities", {{{"id", "1001"}, {"name", "Design Review"}}, {{"id", kTrickyId}, {"name", kTrickyName}}}},
                 {"mediaTypes",
                  {{{"type", "picture"}, {"extensions", {"png"}}},
                   {{"type", "3d_model"}, {"label", "3D model"}, {"extensions", {"kvmd"}}}}}};
  return config.dump();
}

// The host's reading of a notification: its name and its payload as JSON.
struct Received {
  std::string name;
  json payload;
};

// No notification stays nullopt. A payload that is not valid JSON becomes a discarded value
// instead of an exception, so the test's own checks report it.
std::optional<Received> received(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  HostNotification n = hostDecodedNotification(*text);
  return Received{n.name, json::parse(n.payload, nullptr, false)};
}

// Runs one server with two configured instances. urls[0] and urls[1] are their addresses, in the
// order of the configuration.
class SharePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    devserver::Options options = testOptions();
    options.configFile = dir.write("devserver.json", configText());
    server = std::make_unique<devserver::DevServer>(options);
    urls = server->communityUrls();
    // The tests index urls without checking, so a wrong count has to stop them here.
    ASSERT_EQ(urls.size(), 2u);
  }

  static std::string sharePage(const std::string& instance) { return instance + "?page=sharefromkoradev"; }

  // Value and text of each option of a pick, and which one is selected.
  static json picks(BrowserPage& page, const std::string& id) {
    // Yields rows such as ["1001", "Design Review (1001)", true]. If the page gives no answer the
    // result is a JSON null, which matches no expected list.
    return page
        .evaluate("[...document.getElementById('" + id +
                  "').options].map(o => [o.value, o.textContent, o.selected])")
        .value_or(json());
  }

  TempDir dir;
  std::unique_ptr<devserver::DevServer> server;
  std::vector<std::string> urls;
};

// Room to spare for the text of the chosen option (the arrow takes some 30 px).
const char* kChoiceFits =
    "(s => { const c = document.createElement('canvas').getContext('2d'); c.font = getComputedStyle(s).font;"
    "  return c.measureText(s.selectedOptions[0].textContent).width + 30 <= s.clientWidth; })"
    "(document.getElementById('platform-instance'))";

TEST(SharePageLayout, TheDefaultServerChoiceIsReadWhole) {
  devserver::DevServer server(testOptions());
  BrowserPage page;
  ASSERT_TRUE(page.ready());
  ASSERT_TRUE(page.navigate(server.communityUrl() + "?page=sharefromkoradev"));
  // On failure the message shows the text that did not fit.
  EXPECT_EQ(page.evaluate(kChoiceFits), true)
      << page.evaluate("document.getElementById('platform-instance').selectedOptions[0].textContent").value_or("");
}

TEST_F(SharePageTest, PicksComeFromTheConfigurationWithTheCurrentInstanceSelected) {
  BrowserPage page;
  ASSERT_TRUE(page.ready());
  ASSERT_TRUE(page.navigate(sharePage(urls[0])));
  // The rows are compared in order, so this checks the sequence of the options as well as their
  // text and the selection.
  EXPECT_EQ(picks(page, "platform-instance"), (json{{urls[0], "Main site \u2014 " + urls[0], true},
                                                   {urls[1], "Second site \u2014 " + urls[1], false}}));
  EXPECT_EQ(picks(page, "community"),
            (json{{"1001", "Design Review (1001)", true}, {kTrickyId, kTrickyName + " (" + kTrickyId + ")", false}}));
  // The server's label where it has one, else the type itself.
  EXPECT_EQ(picks(page, "content-type"), (json{{"picture", "picture", true}, {"3d_model", "3D model", false}}));
  // A choice too long for its box reads whole on hover.
  EXPECT_EQ(page.evaluate("document.getElementById('platform-instance').title"), "Main site \u2014 " + urls[0]);
  // The name stayed text: no element came out of it, and the script after it ran.
  EXPECT_EQ(page.evaluate("document.querySelectorAll('b').length"), 0);
  // With the host's binding present, the notice about a missing host stays hidden and sharing is
  // possible.
  EXPECT_EQ(page.evaluate("document.getElementById('host-missing').hidden"), true);
  EXPECT_EQ(page.evaluate("document.getElementById('share').disabled"), false);

  // Opened at the other instance's address, the same page must select that instance and carry its
  // name in the title.
  ASSERT_TRUE(page.navigate(sharePage(urls[1])));
  EXPECT_EQ(page.evaluate("document.getElementById('platform-instance').value"), urls[1]);
  EXPECT_EQ(page.evaluate("document.title"), "Share to Second site");
}

TEST_F(SharePageTest, EncodingComesBackUnchangedThroughTheHostsDecoding) {
  BrowserPage page;
  ASSERT_TRUE(page.ready());
  ASSERT_TRUE(page.navigate(sharePage(urls[0])));
  // Values that already look encoded catch decoding done twice or too little: "%253A" must come
  // back as "%253A", not as "%3A" or ":". The rest cover quotes, backslashes, control characters,
  // the empty string and characters outside ASCII.
  const std::vector<std::string> values = {
      "",         "http://127.0.0.2:8080/", "%",          "%25",           "%3A",         "%253A",
      "%255D",    "100%",                   "a%2Fb%5C%22", "%3a lower",    "\"quoted\"",  "back\\slash",
      "{}[]|^<>, :/",                       "a=b=c",      "+plus+ &amp;", "\\u0025",     "line\nbreak\ttab",
      "\xC3\x9Cn\xC3\xAF\xC3\xA7\xC3\xB8" "d\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",      "</script>"};
  // JSON is also a valid JavaScript literal, so the dumped list can be put straight into the
  // script. The doubled value tests what happens where two copies meet, and the "x" puts plain
  // text before the value.
  json texts = page.evaluate("(" + json(values).dump() +
                             ").map(v => korSharePage.notificationText('StartUpload', "
                             "{platform_instance: v, community_id: v + v, content_type: 'x' + v}))")
                   .value_or(json());
  ASSERT_EQ(texts.size(), values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    const std::string text = texts[i];
    // The name holds no "=", so the first one separates it from the payload, even for a value such
    // as "a=b=c".
    std::string payload = text.substr(text.find('=') + 1);
    // Exactly the host's characters are encoded: none of them is left as it is.
    EXPECT_EQ(payload.find_first_of(":/[],<>^\\{}|\" "), std::string::npos) << text;
    auto n = received(text);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->name, "StartUpload");
    ASSERT_TRUE(n->payload.is_object()) << text;
    EXPECT_EQ(n->payload["platform_instance"], values[i]) << text;
    EXPECT_EQ(n->payload["community_id"], values[i] + values[i]) << text;
    EXPECT_EQ(n->payload["content_type"], "x" + values[i]) << text;
  }
  // Plain values give the plain encoding, byte for byte.
  EXPECT_EQ(page.evaluate("korSharePage.notificationText('StartUpload', {platform_instance: 'http://h:1/', "
                          "community_id: '1001', content_type: '3d_model'})"),
            "StartUpload=%7B%22platform_instance%22%3A%22http%3A%2F%2Fh%3A1%2F%22%2C%22community_id%22%3A%221001%22%2C"
            "%22content_type%22%3A%223d_model%22%7D");
}

TEST_F(SharePageTest, ShareSendsThePicksOnceAndShowsTheUploadIsRunning) {
  BrowserPage page;
  ASSERT_TRUE(page.ready());
  ASSERT_TRUE(page.navigate(sharePage(urls[0])));
  // Both clicks happen within one script, so the page must turn busy during the first click
  // itself. The ASSERT checks that an answer came back, not what it was.
  ASSERT_TRUE(page.evaluate("document.getElementById('community').value = " + json(kTrickyId).dump() + ";"
                            "document.getElementById('content-type').value = '3d_model';"
                            "document.getElementById('share').click(); document.getElementById('share').click()"));
  auto n = received(page.nextNotification());
  ASSERT_TRUE(n);
  EXPECT_EQ(n->name, "StartUpload");
  // Choosing by value sends the raw id, special characters included, and not the text shown in the
  // pick.
  EXPECT_EQ(n->payload,
            (json{{"platform_instance", urls[0]}, {"community_id", kTrickyId}, {"content_type", "3d_model"}}));
  EXPECT_EQ(page.pendingNotifications(), 0u) << "the second click while busy sent nothing";
  EXPECT_EQ(page.evaluate("document.getElementById('status').className"), "busy");
  EXPECT_EQ(page.evaluate("document.getElementById('share').disabled"), true);
  // Cancel stays usable while the upload runs.
  EXPECT_EQ(page.evaluate("document.getElementById('cancel').disabled"), false);
}

TEST_F(SharePageTest, UploadDoneLinksTheMediaItemAndAnswersContentCreated) {
  CurlSession browser;
  browserLogin(browser, urls[0], kAlice, kAlicePassword);
  // A real item is uploaded first, so that the link the page builds can be followed at the end of
  // the test.
  HttpAnswer upload = browser.postMultipart(urls[0] + "api/media/addmedia/include_documents/true", "gear.kvmd", "mesh",
                                            {{"community_id", "1001"}}, {"X_QOLO: " + fetchToken(browser, urls[0])});
  std::string id = json::parse(upload.body)["result"]["mediaUploaded"]["id_media"];

  BrowserPage page;
  ASSERT_TRUE(page.ready());
  ASSERT_TRUE(page.navigate(sharePage(urls[0])));
  ASSERT_TRUE(page.evaluate("document.getElementById('share').click()"));
  // Takes the StartUpload notification off the queue; otherwise the next read would return it
  // instead of ContentCreated.
  ASSERT_TRUE(page.nextNotification());
  // The host's completion call, as the command writes it.
  ASSERT_TRUE(page.evaluate("uploadDone(\"" + id + "\",\"1001\",\"3d_model\");"));
  auto n = received(page.nextNotification());
  ASSERT_TRUE(n);
  EXPECT_EQ(n->name, "ContentCreated");
  EXPECT_EQ(n->payload, (json{{"success", true}, {"message", ""}}));
  EXPECT_EQ(page.evaluate("document.getElementById('status').className"), "done");
  std::string link = page.evaluate("document.getElementById('media-link').href").value_or(json("")).get<std::string>();
  EXPECT_EQ(link, urls[0] + "media/" + id);
  // The link is fetched with the logged-in curl session, not by the browser page, which never
  // logged in here.
  HttpAnswer item = browser.get(link);
  EXPECT_EQ(item.status, 200);
  EXPECT_NE(item.body.find("gear.kvmd"), std::string::npos);
}

TEST_F(SharePageTest, RefusalIsShownAndAnsweredAsAFailureWithAMessage) {
  BrowserPage page;
  ASSERT_TRUE(page.ready());
  ASSERT_TRUE(page.navigate(sharePage(urls[0])));
  ASSERT_TRUE(page.evaluate("document.getElementById('share').click()"));
  ASSERT_TRUE(page.nextNotification());
  // Three empty arguments are how a refused upload is reported to the page.
  ASSERT_TRUE(page.evaluate("uploadDone(\"\",\"\",\"\");"));
  auto n = received(page.nextNotification());
  ASSERT_TRUE(n);
  EXPECT_EQ(n->name, "ContentCreated");
  EXPECT_EQ(n->payload["success"], false);
  EXPECT_FALSE(n->payload["message"].get<std::string>().empty()) << "the host shows its failure text only then";
  EXPECT_EQ(page.evaluate("document.getElementById('status').className"), "refused");
  // A JavaScript null arrives as a JSON null, so this says that the element does not exist, not
  // just that it is hidden.
  EXPECT_EQ(page.evaluate("document.getElementById('media-link')"), nullptr);
  EXPECT_EQ(page.evaluate("document.getElementById('share').disabled"), false) << "the person may try again";
}

TEST_F(SharePageTest, ServerChangeNamesTheOtherInstanceAndCancelClosesTheShare) {
  BrowserPage page;
  ASSERT_TRUE(page.ready());
  ASSERT_TRUE(page.navigate(sharePage(urls[0])));
  // Setting a select's value from a script fires no change event, so the test sends one itself, as
  // a person's choice would.
  ASSERT_TRUE(page.evaluate("const s = document.getElementById('platform-instance'); s.value = '" + urls[1] +
                            "'; s.dispatchEvent(new Event('change'))"));
  auto change = received(page.nextNotification());
  ASSERT_TRUE(change);
  EXPECT_EQ(change->name, "PlatformChange");
  EXPECT_EQ(change->payload, (json{{"platform_instance", urls[1]}}));

  // The host follows with the other instance's share page; from there the upload goes to it.
  ASSERT_TRUE(page.navigate(sharePage(urls[1])));
  ASSERT_TRUE(page.evaluate("document.getElementById('share').click()"));
  auto start = received(page.nextNotification());
  ASSERT_TRUE(start);
  EXPECT_EQ(start->payload["platform_instance"], urls[1]);

  // The share started above is still running, so this is a cancel in the busy state.
  ASSERT_TRUE(page.evaluate("document.getElementById('cancel').click()"));
  auto cancel = received(page.nextNotification());
  ASSERT_TRUE(cancel);
  EXPECT_EQ(cancel->name, "CancelShare");
  EXPECT_EQ(cancel->payload, json::object());
}

TEST_F(SharePageTest, WithoutTheHostThePageSaysSoAndItsButtonsDoNothing) {
  // The false leaves out the host's binding, as when the page is opened in an ordinary browser.
  BrowserPage page(false);
  ASSERT_TRUE(page.ready());
  ASSERT_TRUE(page.navigate(sharePage(urls[0])));
  EXPECT_EQ(page.evaluate("document.getElementById('host-missing').hidden"), false);
  EXPECT_EQ(page.evaluate("document.getElementById('share').disabled"), true);
  EXPECT_EQ(page.evaluate("document.getElementById('cancel').disabled"), true);
  // The submit event is sent directly because a click on the disabled button would do nothing. It
  // is cancelable so that the page's handler can stop it.
  ASSERT_TRUE(page.evaluate("document.getElementById('share-form').dispatchEvent(new Event('submit', {cancelable: true}));"
                            "document.getElementById('cancel').click(); uploadDone('1', '1001', 'picture')"));
  EXPECT_EQ(page.evaluate("location.href"), sharePage(urls[0]));
  // uploadDone still updates the page when there is no host to notify.
  EXPECT_EQ(page.evaluate("document.getElementById('status').className"), "done");
}

}  // namespace
}  // namespace devserver_test
