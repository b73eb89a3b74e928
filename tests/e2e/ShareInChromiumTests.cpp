// The share command with its page in headless Chromium, served by the devserver, clicked through
// as a person does: the export, the CAS login through the logon panel, the upload, the page's
// answer, the notice and the end of the command, all for real.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "host/frame/viewers/chromium/KORChromiumBrowser.h"
#include "host/frame/viewers/chromium/KORChromiumProgram.h"
#include "tests/chromium/BrowserProcesses.h"
#include "tests/e2e/SharePageFixture.h"
#include "tests/support/BoundedWait.h"
#include "tests/support/SampleProduct.h"
#include "tests/support/EventLoopPump.h"
#include "tests/support/TestServers.h"

namespace {

using Kind = KORFrmJournal::Kind;
using Strings = std::vector<std::string>;
constexpr const char* kUpload = "/api/media/addmedia/include_documents/true";
constexpr auto kFlowLimit = std::chrono::seconds(60);

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

Strings Texts(Kind kind) {
  Strings texts;
  for (const auto& e : ShareTest::Journal(kind)) texts.push_back(e.text);
  return texts;
}

bool Contains(const Strings& texts, const std::string& part) {
  return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

std::string SharePage(const std::string& instance) { return instance + "?page=sharefromkoradev"; }

// The renderer processes of a browser.
std::vector<pid_t> Renderers(pid_t browser, const std::string& profile) {
  std::vector<pid_t> renderers;
  for (pid_t pid : BrowserProcessesLeft(browser, profile)) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (line.find("--type=renderer") != std::string::npos) renderers.push_back(pid);
  }
  return renderers;
}

}  // namespace

using ShareInChromium = SharePageTest;

// The model's share on the program the host picks for a hidden page (the headless shell when it is
// installed) and on the full browser, which a person's window runs, so that the panel keeps
// working on both.
class ShareOnEachBrowser : public SharePageTest, public testing::WithParamInterface<const char*> {
 public:
  static std::string Expected(const std::string& setting) {
    if (!setting.empty()) return setting;
    return KORChromiumProgram("", false).empty() ? "" : KORChromiumProgramName(KORChromiumProgram("", false));
  }
};

TEST_P(ShareOnEachBrowser, AModelIsSharedFromThePageToTheEnd) {
  const std::string setting = GetParam();
  if (!setting.empty()) SetEnv("KOR_CHROMIUM", setting.c_str());
  ASSERT_TRUE(Start(Strings{"prd-bicycle"}));
  ASSERT_TRUE(SharePageReady(community())) << testing::PrintToString(Texts(Kind::Viewer));
  EXPECT_EQ(Texts(Kind::PanelAddress), Strings{SharePage(community())});
  EXPECT_EQ(Texts(Kind::PanelVisible), Strings{"shown"});

  Pick("community", "1002");
  Pick("content-type", "3d_model");
  Click("share");
  ASSERT_TRUE(CommandEnds(kFlowLimit)) << Trace() << testing::PrintToString(Texts(Kind::Viewer));

  const auto media = server().media();
  ASSERT_EQ(media.size(), 1u) << Trace();
  EXPECT_EQ(media[0].communityId, "1002");
  const std::string exported = ReadFile(Temp().path() / "Product.kvmd");
  ASSERT_FALSE(exported.empty());
  EXPECT_EQ(ReadFile(media[0].storedPath), exported) << "the server holds exactly the exported file";
  EXPECT_EQ(Count("/api/index/tk"), 1u) << Trace();
  EXPECT_EQ(Count(kUpload), 1u) << Trace();
  EXPECT_GE(server().countRequests("/cas/login"), 1u) << "the login went through CAS";

  // The page was called back, showed the result and answered; the person read the notice.
  const std::string done = "uploadDone(\"" + media[0].id + "\",\"1002\",\"3d_model\");";
  EXPECT_EQ(Texts(Kind::Script), Strings{done});
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].title, SuccessNotice().title);
  EXPECT_EQ(Dialogs()[0].message, SuccessNotice().message);
  EXPECT_EQ(Page("document.getElementById('media-link').href"), community() + "media/" + media[0].id);
  EXPECT_NE(Page("document.getElementById('status').textContent").find("Shared to Manufacturing"), std::string::npos);
  EXPECT_EQ(Texts(Kind::PanelVisible), (Strings{"shown", "hidden"}));
  EXPECT_TRUE(Contains(Texts(Kind::Viewer), "page notification ContentCreated"));
  EXPECT_TRUE(Contains(Texts(Kind::Viewer), "browser started (headless, " + Expected(setting) + ", process "))
      << testing::PrintToString(Texts(Kind::Viewer));
}

INSTANTIATE_TEST_SUITE_P(Programs, ShareOnEachBrowser, testing::Values("", "chromium"),
                         [](const testing::TestParamInfo<const char*>& program) {
                           return std::string(*program.param ? "FullBrowser" : "ProgramPickedForHiddenPages");
                         });

TEST_F(ShareInChromium, ADocumentIsSharedFromThePageToTheEnd) {
  ASSERT_TRUE(Start(Strings{"doc-manual"}));
  ASSERT_TRUE(SharePageReady(community()));
  Pick("community", "1001");
  Pick("content-type", "document");
  Click("share");
  ASSERT_TRUE(CommandEnds(kFlowLimit)) << Trace();

  const auto media = server().media();
  ASSERT_EQ(media.size(), 1u) << Trace();
  EXPECT_EQ(media[0].fileName, "owners-manual.pdf");
  const std::string original = ReadFile(std::filesystem::path(SampleProductPath("bicycle-vault")) / "owners-manual.pdf");
  ASSERT_FALSE(original.empty());
  EXPECT_EQ(ReadFile(media[0].storedPath), original);
  EXPECT_TRUE(std::filesystem::is_empty(Temp().path())) << "the downloaded copy is removed";
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].message, SuccessNotice().message);
  EXPECT_EQ(Texts(Kind::PanelVisible), (Strings{"shown", "hidden"}));
}

TEST_F(ShareInChromium, AnotherServerIsChosenInThePageAndTheShareGoesThere) {
  const std::string second = server().communityUrls().at(1);
  ASSERT_TRUE(Start(Strings{"prd-bicycle"}));
  ASSERT_TRUE(SharePageReady(community()));
  Pick("platform-instance", second);
  ASSERT_TRUE(SharePageReady(second)) << testing::PrintToString(Texts(Kind::PanelAddress));
  EXPECT_EQ(Texts(Kind::PanelAddress), (Strings{SharePage(community()), SharePage(second)}));
  // The second server's page names itself as the current one.
  EXPECT_EQ(Page("document.getElementById('platform-instance').value"), second);

  Pick("community", "1001");
  Pick("content-type", "3d_model");
  Click("share");
  ASSERT_TRUE(CommandEnds(kFlowLimit)) << Trace();
  EXPECT_TRUE(server().media(0).empty());
  const auto media = server().media(1);
  ASSERT_EQ(media.size(), 1u) << Trace();
  EXPECT_EQ(ReadFile(media[0].storedPath), ReadFile(Temp().path() / "Product.kvmd"));
  EXPECT_EQ(Page("document.getElementById('media-link').href"), second + "media/" + media[0].id);
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].message, SuccessNotice().message);
}

TEST_F(ShareInChromium, APageThatCannotLoadEndsTheCommand) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  const std::vector<Case> cases = {
      {"the server answers an error", [&] {
         devserver::Fault broken;
         broken.status = 500;
         server().setFault("/", broken);
       }},
      {"nobody listens", [&] { SetEnv("TQOLOER_URL", "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KORFrmJournal::Clear();
    c.arrange();
    Start(Strings{"prd-bicycle"});
    ASSERT_TRUE(CommandEnds(kFlowLimit));
    EXPECT_TRUE(Contains(Texts(Kind::Viewer), "the page could not be loaded"))
        << testing::PrintToString(Texts(Kind::Viewer));
    // The hidden panel of the first case serves the second: its answers add up.
    const Strings results = KORFrmTestControls::ControllerResults(kPanel);
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results.back(), "E_FAIL");
    EXPECT_EQ(Texts(Kind::PanelVisible), (Strings{"shown", "hidden"}));
    EXPECT_EQ(Count(kUpload), 0u);
    server().clearFaults();
  }
}

TEST_F(ShareInChromium, HostileNotificationsFromThePageAreIgnoredOrRefused) {
  ASSERT_TRUE(Start(Strings{"prd-bicycle"}));
  ASSERT_TRUE(SharePageReady(community()));
  const Strings ignored = {
      // Arbitrary text, without and with lone surrogates (the browser drops the latter whole).
      "String.fromCharCode(...Array.from({length: 4096}, (_, i) => (i * 7919 + 13) % 55296))",
      "String.fromCharCode(...Array.from({length: 4096}, (_, i) => (i * 7919 + 13) % 65536))",
      "'Unknown'",                                       // no "="
      "'StartUpload=%7B%22platform_instance%22%3A\\uD800'",  // a lone surrogate
      "'Unknown=' + 'x'.repeat(8 << 20)",                // a huge payload
      "'=' + '%25'.repeat(100000)",
  };
  for (const std::string& text : ignored) Page("korHostNotify(" + text + "), 'sent'");
  // A frame inside the page has the binding too (the page's policy lets no inline script run in
  // it, so the page calls the frame's binding itself).
  Page("(() => { const f = document.createElement('iframe'); document.body.appendChild(f); "
       "f.contentWindow.korHostNotify('CancelShare='); return 'framed'; })()");
  PumpEventLoopUntil([] { return false; }, std::chrono::milliseconds(1500));
  EXPECT_TRUE(CommandAlive()) << "nothing the page sent ends the command";
  EXPECT_TRUE(Contains(Texts(Kind::Viewer), "page notification dropped: from a sub-frame")) << testing::PrintToString(Texts(Kind::Viewer));
  EXPECT_TRUE(Dialogs().empty());
  EXPECT_TRUE(Texts(Kind::Script).empty());

  Click("cancel");
  ASSERT_TRUE(CommandEnds(kFlowLimit));

  // A "StartUpload" without a payload, or with one that is not JSON, holds no server and no
  // community: the page is told, shows the refusal and answers, and the person reads the failure.
  // Each share is a new command in the panel the last one left hidden.
  for (const std::string text : {"'StartUpload'", "'StartUpload={not json'"}) {
    SCOPED_TRACE(text);
    KORFrmJournal::Clear();
    const std::size_t dialogs = Dialogs().size();
    ASSERT_TRUE(Start(Strings{"prd-bicycle"}));
    ASSERT_TRUE(SharePageReady(community()));
    Page("korHostNotify(" + text + "), 'sent'");
    ASSERT_TRUE(CommandEnds(kFlowLimit));
    EXPECT_EQ(Texts(Kind::Script), Strings{"uploadDone(\"\",\"\",\"\");"});
    EXPECT_NE(Page("document.getElementById('status').textContent").find("Nothing was shared"), std::string::npos);
    ASSERT_EQ(Dialogs().size(), dialogs + 1);
    EXPECT_EQ(Dialogs().back().message, FailureNotice().message);
  }
  EXPECT_EQ(Count(kUpload), 0u);
}

TEST_F(ShareInChromium, ThePageOrItsBrowserGoingDuringTheUploadEndsTheCommand) {
  const std::vector<std::pair<std::string, bool>> endings = {{"the browser dies", true}, {"the page crashes", false}};
  for (const auto& [name, wholeBrowser] : endings) {
    SCOPED_TRACE(name);
    KORFrmJournal::Clear();
    const std::size_t before = server().media().size();
    devserver::Fault slow;
    slow.delayMs = 1500;
    server().setFault(kUpload, slow);
    server().clearRequests();
    ASSERT_TRUE(Start(Strings{"prd-bicycle"}));
    ASSERT_TRUE(SharePageReady(community()));
    const pid_t browser = Browser()->ProcessId();
    const std::string profile = Browser()->ProfileDirectory();
    const std::vector<pid_t> victims = wholeBrowser ? std::vector<pid_t>{browser} : Renderers(browser, profile);
    ASSERT_FALSE(victims.empty());
    // The interactive thread is inside the upload when the page goes: the kill comes from aside,
    // once the token was fetched (the upload follows it at once and is held by the server).
    std::atomic<bool> killed{false};
    std::thread killer([&] {
      WaitUntil("the token fetch", [&] { return server().countRequests("/api/index/tk") > 0; }, kFlowLimit);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      for (pid_t pid : victims) ::kill(pid, SIGKILL);
      killed = true;
    });
    Pick("community", "1001");
    Pick("content-type", "3d_model");
    Click("share");
    const bool ended = CommandEnds(kFlowLimit);
    killer.join();
    ASSERT_TRUE(killed);
    ASSERT_TRUE(ended) << Trace() << testing::PrintToString(Texts(Kind::Viewer));
    // The upload that was under way completed; nobody was told of a success the page never saw.
    EXPECT_EQ(server().media().size(), before + 1) << Trace();
    EXPECT_TRUE(Dialogs().empty()) << Dialogs()[0].message;
    EXPECT_TRUE(Contains(Texts(Kind::Viewer), "the page was closed")) << testing::PrintToString(Texts(Kind::Viewer));
    server().clearFaults();
    // The next share starts a browser of its own.
    KORFrmTestControls::RemoveAllComponents();
    PumpEventLoopOnce();
    EXPECT_TRUE(PumpEventLoopUntil([&] { return BrowserProcessesLeft(browser, profile).empty(); }, std::chrono::seconds(10)));
  }
}

// A share is sent at most once per click of Share. Held slow by the server, the upload outlasts
// every wait the page might keep, while the person leaves the window and comes back and would
// click Share again the moment it is offered: it is not offered, and one item arrives. After an
// attempt that the host ended without an upload (the server refused it), the page offers "Share
// again", and that share goes through.
TEST_F(ShareInChromium, AShareIsSentOncePerClickAndOfferedAgainOnlyAfterTheHostEndedItWithoutAnUpload) {
  devserver::Fault slow;
  slow.delayMs = 5000;
  slow.remaining = 1;
  server().setFault(kUpload, slow);
  ASSERT_TRUE(Start(Strings{"prd-bicycle"}));
  ASSERT_TRUE(SharePageReady(community()));
  Pick("community", "1001");
  Pick("content-type", "3d_model");
  // The person's impatience, played by the page itself while the host is inside the upload: the
  // window loses and regains the focus (which a headless page never has of itself), and Share is
  // clicked the moment it can be.
  Page("document.hasFocus = () => true;"
       "setTimeout(() => { window.dispatchEvent(new Event('blur')); window.dispatchEvent(new Event('focus')); }, 300);"
       "setTimeout(() => { const b = document.getElementById('share'); if (!b.disabled) b.click(); }, 4700); 0");
  Click("share");
  ASSERT_TRUE(CommandEnds(kFlowLimit)) << Trace();
  EXPECT_EQ(Count(kUpload), 1u) << Trace();
  EXPECT_EQ(server().media().size(), 1u) << Trace();

  devserver::Fault refused;  // an answer without a media id, and nothing stored
  refused.answerBody = R"({"errorcode":"403","errormsg":"not allowed"})";
  refused.remaining = 1;
  server().setFault(kUpload, refused);
  ASSERT_TRUE(Start(Strings{"prd-bicycle"}));
  ASSERT_TRUE(SharePageReady(community()));
  Pick("community", "1001");
  Pick("content-type", "3d_model");
  Click("share");
  ASSERT_TRUE(PageShows("!document.getElementById('share').disabled && "
                        "document.getElementById('share').textContent === 'Share again'"))
      << Trace() << Page("document.getElementById('status').textContent");
  ASSERT_FALSE(Dialogs().empty());
  EXPECT_EQ(Dialogs().back().title, "Upload failed");
  EXPECT_EQ(server().media().size(), 1u);
  Click("share");
  ASSERT_TRUE(CommandEnds(kFlowLimit)) << Trace();
  EXPECT_EQ(Count(kUpload), 3u) << Trace();
  EXPECT_EQ(server().media().size(), 2u) << Trace();
}
