// The share panel with its web viewer of kind "chromium", through the frame's component API only:
// the description file's viewer shows a real page in Chromium, and what the page does reaches the
// attached controller.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <LUMPublishCommon/platform/KORBoxingOfKORUnicodeString.h>
#include <LUMPublishCommon/platform/KORCAfrComponentServices.h>
#include <LUMPublishCommon/platform/KORICAfrComponent.h>
#include <LUMPublishCommon/platform/KORICAfrComponentController.h>
#include <LUMPublishCommon/platform/KORICAfrProperty.h>
#include <LUMPublishCommon/platform/KORICAfrUrlViewer.h>

#include "host/frame/window/KORFrmJournal.h"
#include "host/frame/KORFrmTestControls.h"
#include "host/frame/viewers/chromium/KORChromiumUrlViewer.h"
#include "tests/chromium/BrowserProcesses.h"
#include "tests/support/EventLoopPump.h"
#include "tests/support/RecordingController.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestServers.h"
#include "tests/support/ChildTestRun.h"

namespace {

using Strings = std::vector<std::string>;
// Instantiate creates the component under this name, and ViewerBackend and ViewerKind look the
// viewer up by it.
const char* const kPanel = "LUMWebSharePanel";

void Html(httplib::Response& res, const std::string& body, int status = 200) {
  res.status = status;
  res.set_content(body, "text/html; charset=utf-8");
}

// The tests act on the panel through its component interfaces and read the outcome from _Heard,
// the list shared with the RecordingController. Answers from the browser come in while the event
// loop is pumped, so a test waits with Hears before it looks at the list.
class ChromiumUrlViewerTest : public testing::Test {
 protected:
  void SetUp() override {
    PumpEventLoopOnce();
    KORFrmTestControls::Reset();
    // The script asks for korHostNotify before calling it, so it does nothing in a frame that
    // lacks the function. Where the function is there, the call would put a "child=other origin"
    // entry into _Heard.
    _Other.server().Get("/child", [](const httplib::Request&, httplib::Response& res) {
      Html(res, "<script>window.korHostNotify && korHostNotify('child=other origin')</script>");
    });
    _Other.Start();
    const std::string child = _Other.Url("/child");
    // The handler runs when the browser asks for the page, after SetUp has returned, so it holds
    // its own copy of the child's address.
    _Page.server().Get("/share", [child](const httplib::Request&, httplib::Response& res) {
      // The load event waits for the iframe, so the child's script has had its turn before the
      // page reports. The text mixes a two-byte character, a three-byte one and a percent
      // sequence: a wrong encoding or an extra percent-decoding would change it.
      Html(res, "<!doctype html><meta charset='utf-8'><iframe src='" + child +
                    "'></iframe><script>onload = () => korHostNotify('Loaded=caf\u00e9 \u20ac%7B')</script>");
    });
    _Page.server().Get("/missing", [](const httplib::Request&, httplib::Response& res) { Html(res, "gone", 404); });
    _Page.Start();
  }

  void TearDown() override {
    // Process id and profile are read first, because Viewer() finds the browser through the panel
    // that the next steps take away.
    const pid_t pid = BrowserPid();
    const std::string profile = Viewer() ? Viewer()->Browser().ProfileDirectory() : std::string();
    if (_Panel) _Panel->Release();
    _Panel = nullptr;
    // The panel goes with its viewer, and the viewer's browser with it.
    KORFrmTestControls::Reset();
    PumpEventLoopOnce();
    // Without a browser BrowserPid() gave -1 and the profile is empty, so there is nothing to
    // check. Otherwise the processes get up to ten seconds to end while the loop runs.
    if (pid > 0) {
      EXPECT_TRUE(PumpEventLoopUntil([&] { return BrowserProcessesLeft(pid, profile).empty(); },
                                     std::chrono::seconds(10)))
          << "browser processes left behind";
      EXPECT_FALSE(std::filesystem::exists(profile)) << "the browser's profile stays";
    }
  }

  void Instantiate() {
    ASSERT_GE(KORCAfrComponentServices::KORCAfrInstantiateComponent("KORLUMShareToCommunityUrlViewer.xml",
                                                                    "CommunityUrlViewer", kPanel, _Panel),
              0);
    KORICAfrComponentController_var handle = _Controller = new RecordingController(_Heard);
    _Panel->AttachController(handle);
    // Gives back the reference that came with new; _Controller stays as a plain pointer that owns
    // nothing.
    _Controller->Release();
    ASSERT_GE(_Panel->GetChildComponent(_ViewerComponent, "CommunityUrlViewer"), 0);
    _ViewerComponent->Release();  // the panel keeps it
  }

  // Goes through the component's generic "Url" property with a boxed string. The first address is
  // also what brings the viewer backend into being: Viewer() is null before this call and set
  // right after it, with no pumping in between.
  void SetUrl(const std::string& address) {
    KORICAfrProperty* url = nullptr;
    ASSERT_GE(_ViewerComponent->GetComponentProperty("Url", url), 0);
    EXPECT_GE(url->SetPropertyValue(KORBoxingOfKORUnicodeString::Box(KORUnicodeString(address)), 0), 0);
    url->Release();
  }

  // The count is the total in _Heard, not the number of new entries, and more than that also
  // satisfies it. Tests that must rule out extra messages compare the list or its size afterwards.
  // After twenty seconds the answer is false.
  bool Hears(std::size_t count) {
    return PumpEventLoopUntil([&] { return _Heard.size() >= count; }, std::chrono::seconds(20));
  }

  // Null while the panel has no backend, and also if the backend is of another type. The tests use
  // this to see that no browser was made yet or that its start failed.
  KORChromiumUrlViewer* Viewer() const {
    return dynamic_cast<KORChromiumUrlViewer*>(KORFrmTestControls::ViewerBackend(kPanel));
  }
  pid_t BrowserPid() const { return Viewer() ? Viewer()->Browser().ProcessId() : -1; }

  LoopbackHttpServer _Page{"127.0.0.1"};
  // A host other than that of _Page, so the iframe is of another origin by its address and not by
  // its port alone.
  LoopbackHttpServer _Other{"127.0.0.4"};
  KORICAfrComponent* _Panel = nullptr;
  // Not owned: Instantiate releases its reference at once, so the pointer is good only while the
  // panel lives.
  KORICAfrComponent* _ViewerComponent = nullptr;
  RecordingController* _Controller = nullptr;
  Strings _Heard;
};

}  // namespace

TEST_F(ChromiumUrlViewerTest, TheDescriptionFilesViewerShowsThePageAndItsNotificationsReachTheController) {
  // Both rounds must end alike, which makes "chromium" the kind that is used when the variable is
  // unset.
  for (const std::optional<std::string>& setting : {std::optional<std::string>(), std::optional<std::string>("chromium")}) {
    SCOPED_TRACE(setting.value_or("KOR_URL_VIEWER unset"));
    ScopedEnv kind("KOR_URL_VIEWER", setting);
    _Heard.clear();
    KORFrmTestControls::RemoveAllComponents();
    // The old reference goes before Instantiate overwrites the pointer. In the first round there
    // is none yet.
    if (_Panel) _Panel->Release();
    _Panel = nullptr;
    Instantiate();
    EXPECT_EQ(KORFrmTestControls::ViewerKind(kPanel), "chromium");
    EXPECT_EQ(Viewer(), nullptr) << "no browser before the first address";
    _Panel->SetVisible(1);

    SetUrl(_Page.Url("/share"));
    ASSERT_NE(Viewer(), nullptr);
    // SetVisible came before any browser existed, so the viewer must take over the panel's state
    // when it is created.
    EXPECT_TRUE(Viewer()->Visible());
    ASSERT_TRUE(Hears(1));
    // The exact UTF-8 bytes, and nothing from the sub-frame of another origin.
    EXPECT_EQ(_Heard, Strings{"JavaScriptNotification[Loaded=caf\xc3\xa9 \xe2\x82\xac%7B]"});

    KORICAfrUrlViewer_var viewer = _ViewerComponent;
    ASSERT_TRUE(viewer);
    // The path is worked out inside the page, so "/share" in the answer shows that the script ran
    // in the loaded document.
    EXPECT_EQ(viewer->ExecuteJavaScript("korHostNotify('Echo=' + document.location.pathname)"), S_OK);
    EXPECT_EQ(viewer->ExecuteJavaScript(""), S_OK);
    ASSERT_TRUE(Hears(2));
    EXPECT_EQ(_Heard.back(), "JavaScriptNotification[Echo=/share]");

    _Panel->SetVisible(0);
    EXPECT_FALSE(Viewer()->Visible());
    KORFrmTestControls::RemoveAllComponents();
    PumpEventLoopOnce();
  }
}

TEST_F(ChromiumUrlViewerTest, PagesThatDoNotLoadGiveNavigationError) {
  Instantiate();
  // Three ways to fail: a server that answers with status 404 and a body, a port where nothing
  // listens, and a scheme other than http.
  const Strings addresses{_Page.Url("/missing"), "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/share",
                          "ftp://127.0.0.1/share"};
  for (const std::string& address : addresses) {
    SCOPED_TRACE(address);
    const std::size_t before = _Heard.size();
    SetUrl(address);
    // Earlier failures stay in the list, so each round waits for one entry more than it found.
    ASSERT_TRUE(Hears(before + 1));
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    EXPECT_EQ(_Heard.back().rfind("NavigationError<", 0), 0u) << _Heard.back();
    EXPECT_GT(_Heard.back().size(), std::string("NavigationError<>").size()) << "the reason in words";
  }
  // The same browser shows the next page, and each failure was told once.
  const pid_t pid = BrowserPid();
  SetUrl(_Page.Url("/share"));
  ASSERT_TRUE(Hears(addresses.size() + 1));
  EXPECT_EQ(_Heard.back().rfind("JavaScriptNotification[Loaded=", 0), 0u) << testing::PrintToString(_Heard);
  // Three failures and one loaded page make exactly four entries; a failure told twice would make
  // five.
  EXPECT_EQ(_Heard.size(), addresses.size() + 1) << testing::PrintToString(_Heard);
  EXPECT_EQ(BrowserPid(), pid);
}

TEST_F(ChromiumUrlViewerTest, ADeadBrowserClosesThePanelAndTheNextAddressStartsABrowserAgain) {
  Instantiate();
  SetUrl(_Page.Url("/share"));
  ASSERT_TRUE(Hears(1));
  EXPECT_EQ(_Heard[0].rfind("JavaScriptNotification[Loaded=", 0), 0u);

  // A browser killed under the page.
  const pid_t killed = BrowserPid();
  // Kept from before the kill, since Viewer() leads to the new browser after the restart.
  const std::string profile = Viewer()->Browser().ProfileDirectory();
  ASSERT_EQ(::kill(killed, SIGKILL), 0);
  ASSERT_TRUE(Hears(2));
  EXPECT_EQ(_Heard[1], "PanelClosed");
  // The same address as before must still count as a new request, because the browser that showed
  // it is gone.
  SetUrl(_Page.Url("/share"));
  ASSERT_TRUE(Hears(3));
  EXPECT_EQ(_Heard[2].rfind("JavaScriptNotification[Loaded=", 0), 0u);
  EXPECT_NE(BrowserPid(), killed);
  EXPECT_TRUE(PumpEventLoopUntil([&] { return BrowserProcessesLeft(killed, profile).empty(); }, std::chrono::seconds(10)));
  // SIGKILL leaves the browser no chance to tidy up, so the removal of its profile has to come
  // from the host's side.
  EXPECT_FALSE(std::filesystem::exists(profile));
  const auto viewerLines = KORFrmJournal::Entries();
  bool restarted = false;
  for (const auto& e : viewerLines) restarted |= e.text.find("starting it again") != std::string::npos;
  EXPECT_TRUE(restarted) << "the restart is journaled";
}

TEST_F(ChromiumUrlViewerTest, ABrowserThatCannotStartIsANavigationErrorInWords) {
  ScopedEnv missing("KOR_CHROMIUM", "/nonexistent/chromium");
  Instantiate();
  SetUrl(_Page.Url("/share"));
  ASSERT_TRUE(Hears(1));
  EXPECT_EQ(_Heard[0].rfind("NavigationError<the web viewer \"chromium\" could not start: ", 0), 0u) << _Heard[0];
  // A failed start leaves no backend behind, so TearDown finds no process to wait for.
  EXPECT_EQ(Viewer(), nullptr);
}

// The frame keeps its panels until the process ends; their browsers end with it.
TEST_F(ChromiumUrlViewerTest, BrowsersOfPanelsStillShownEndWithTheProcess) {
  // The test runs itself a second time in a child process. The child takes this branch and leaves
  // through std::exit, so the lines after it belong to the parent.
  if (InTestChild()) {
    Instantiate();
    SetUrl(_Page.Url("/share"));
    ASSERT_TRUE(Hears(1));
    std::printf("browser %d %s\n", static_cast<int>(BrowserPid()), Viewer()->Browser().ProfileDirectory().c_str());
    std::fflush(stdout);
    // The test's own servers stop first: std::exit runs no destructor of this fixture, and their
    // threads would still read what static destruction frees.
    _Page.Stop();
    _Other.Stop();
    std::exit(0);  // as korhost ends, with the panel still registered
  }
  // The name has to match this test's suite and name, or the child would not reach the branch
  // above.
  const ChildResult child = RunTestInChild("ChromiumUrlViewerTest.BrowsersOfPanelsStillShownEndWithTheProcess");
  ASSERT_EQ(child.exitStatus, 0) << child.output;
  const std::size_t at = child.output.find("browser ");
  ASSERT_NE(at, std::string::npos) << child.output;
  // Skips the eight characters of "browser ". From "browser 4711 /tmp/p" the stream then reads
  // 4711 and "/tmp/p".
  std::istringstream line(child.output.substr(at + 8));
  int pid = -1;
  std::string profile;
  line >> pid >> profile;
  ASSERT_GT(pid, 0) << child.output;
  ASSERT_FALSE(profile.empty()) << child.output;
  // Checked without waiting: once the child has ended, its browser must be gone already.
  EXPECT_TRUE(BrowserProcessesLeft(pid, profile).empty()) << "browser processes outlived the host";
  EXPECT_FALSE(std::filesystem::exists(profile)) << "the browser's profile outlived the host";
}
