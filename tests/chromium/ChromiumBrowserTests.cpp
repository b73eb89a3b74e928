/*
 * Drives a real headless browser through KORChromiumBrowser against small loopback web servers and
 * checks what comes back to the host. A test navigates or runs a script, then pumps the event loop
 * until the sinks given to Start have filled a shared Received, whose events and journal lines it
 * compares. Events and journal lines arrive only while the loop is pumped, so every expectation
 * about them follows a wait. After a fixture test the browser is closed and its profile directory
 * and processes must be gone. The last two tests use plain stub scripts instead, to check which
 * program is chosen and what a failed start reports.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>

#include "host/frame/viewers/chromium/KORChromiumBrowser.h"
#include "host/frame/viewers/chromium/KORChromiumProgram.h"
#include "host/system/KOREventLoop.h"
#include "tests/chromium/BrowserProcesses.h"
#include "tests/support/EventLoopPump.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestServers.h"

using Kind = KORChromiumBrowser::EventKind;

namespace {

// What reached the sinks, in order.
struct Received {
  std::vector<KORChromiumBrowser::Event> events;
  std::vector<std::string> journal;

  // Picks out the payloads of notifications and keeps their order. Errors and closings are left
  // out, so a position in this list can differ from the position in events.
  std::vector<std::string> Notifications() const {
    std::vector<std::string> texts;
    for (const auto& e : events)
      if (e.kind == Kind::Notification) texts.push_back(e.bytes);
    return texts;
  }
  std::size_t Count(Kind kind) const {
    std::size_t n = 0;
    for (const auto& e : events) n += e.kind == kind;
    return n;
  }
  // Counts lines, not occurrences: a line that holds the part twice still adds one.
  std::size_t JournalLines(const std::string& part) const {
    std::size_t n = 0;
    for (const auto& line : journal) n += line.find(part) != std::string::npos;
    return n;
  }
};

// The JavaScript string literal of a text (JSON's string syntax is JavaScript's).
std::string Literal(const std::string& text) { return nlohmann::json(text).dump(); }

void Html(httplib::Response& res, const std::string& body, int status = 200) {
  res.status = status;
  res.set_content(body, "text/html; charset=utf-8");
}

// Each test gets its own servers, browser and record. SetUp only prepares the servers; a test
// calls Start itself, so that it can choose the options or launch ahead first.
class ChromiumBrowserTest : public testing::Test {
 protected:
  void SetUp() override {
    PumpEventLoopOnce();  // this thread is the loop's thread
    // The guard before the call keeps the script quiet in a frame where the function does not
    // exist, instead of ending in a ReferenceError.
    _Other.server().Get("/child", [](const httplib::Request&, httplib::Response& res) {
      Html(res, "<script>window.korHostNotify && korHostNotify('child=other origin')</script>");
    });
    _Other.server().Get("/elsewhere", [](const httplib::Request&, httplib::Response& res) {
      Html(res, "<script>korHostNotify('moved=away')</script>");
    });
    _Other.Start();
    _OtherHost.server().Get("/child", [](const httplib::Request&, httplib::Response& res) {
      Html(res, "<script>window.korHostNotify && korHostNotify('child=other host')</script>");
    });
    _OtherHost.Start();
    _Page.server().Get("/page", [](const httplib::Request&, httplib::Response& res) {
      Html(res, "<!doctype html><p>share page</p><script>korHostNotify('Loaded=1')</script>");
    });
    _Page.server().Get("/child", [](const httplib::Request&, httplib::Response& res) {
      Html(res, "<script>korHostNotify('child=same origin')</script>");
    });
    // Both other servers have been started by now, so their addresses can be written into the
    // page. The three frames cover the same origin, another port and another host.
    const std::string frames = "<iframe src='/child'></iframe><iframe src='" + _Other.Url("/child") +
                               "'></iframe><iframe src='" + _OtherHost.Url("/child") + "'></iframe>";
    _Page.server().Get("/framed", [frames](const httplib::Request&, httplib::Response& res) {
      Html(res, frames + "<script>onload = () => korHostNotify('main=after frames')</script>");
    });
    const std::string elsewhere = _Other.Url("/elsewhere");
    // The handler outlives SetUp, so it holds its own copy of the address.
    _Page.server().Get("/leave", [elsewhere](const httplib::Request&, httplib::Response& res) {
      Html(res, "<script>location.href = '" + elsewhere + "'</script>");
    });
    _Page.server().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      Html(res, "<p>no such page</p>", 404);
    });
    // An error status with no body at all, next to /missing, which sends a page along with its
    // 404.
    _Page.server().Get("/broken", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    _Page.server().Get("/saved.html", [](const httplib::Request&, httplib::Response& res) {
      // The attachment header makes the browser treat the answer as a download even when the link
      // is followed as a plain navigation.
      res.set_header("Content-Disposition", "attachment; filename=\"saved.html\"");
      res.set_content("<script>korHostNotify('from the disk')</script>", "text/html");
    });
    _Page.server().Get("/downloads", [](const httplib::Request&, httplib::Response& res) {
      Html(res, "<a id='save' href='/saved.html' download>save</a><script>korHostNotify('Loaded=1')</script>");
    });
    _Page.server().Get("/closes", [](const httplib::Request&, httplib::Response& res) {
      // The frame closes its window while the page is still loading, and onload waits for frames.
      // Once Loaded=1 has arrived, the frame's request has therefore already been made.
      Html(res, "<iframe srcdoc='<script>window.close()</script>'></iframe>"
                "<script>onload = () => korHostNotify('Loaded=1')</script>");
    });
    // A page with a block of one colour in its middle, and the screenshot taken of it served back
    // for the page to read.
    _Page.server().Get("/block", [](const httplib::Request&, httplib::Response& res) {
      // The block covers x 300 to 339 and y 220 to 259, so the point 320,240, the middle of a 640
      // by 480 window, lies well inside it.
      Html(res, "<div style='position:absolute;left:300px;top:220px;width:40px;height:40px;"
                "background:rgb(40,110,170)'></div><script>korHostNotify('Loaded=1')</script>");
    });
    // Captures the shared pointer, not the path: the path is still empty here and is filled in by
    // the screenshot test once the file exists. The file is read anew for each request.
    _Page.server().Get("/shot.png", [shot = _Shot](const httplib::Request&, httplib::Response& res) {
      std::ifstream in(*shot, std::ios::binary);
      res.set_content(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "image/png");
    });
    _Page.Start();
  }

  void TearDown() override {
    // Process id and profile are read before Close, because the checks after it need to know what
    // to look for.
    const pid_t pid = _Browser.ProcessId();
    const std::string profile = _Browser.ProfileDirectory();
    _Browser.Close();
    // Without a process id there was no browser to look for, so the checks are skipped.
    if (pid <= 0) return;
    EXPECT_FALSE(std::filesystem::exists(profile)) << profile;
    // Helpers outside the group end when they see the browser gone; give them a moment.
    PumpEventLoopUntil([&] { return BrowserProcessesLeft(pid, profile).empty(); }, std::chrono::seconds(10));
    // Asks again rather than using the result of the wait, so that a timeout is reported with the
    // message here.
    EXPECT_TRUE(BrowserProcessesLeft(pid, profile).empty()) << "browser processes left behind";
  }

  // The sinks hold their own reference to the record that is current now. If a test replaces
  // _Received before the next Start, late events of the earlier browser go to the old record and
  // cannot disturb the new counts. A failure is reported here with its error text, and the
  // returned false lets the caller stop with ASSERT_TRUE.
  bool Start(KORChromiumBrowser::Options options = {}) {
    std::string error;
    const bool ok = _Browser.Start(
        options, [r = _Received](const KORChromiumBrowser::Event& e) { r->events.push_back(e); },
        [r = _Received](const std::string& line) { r->journal.push_back(line); }, error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }

  // The 20 s are an upper limit, not a delay: the wait ends as soon as the condition holds.
  bool WaitFor(const std::function<bool()>& done) { return PumpEventLoopUntil(done, std::chrono::seconds(20)); }
  // Counts events of every kind since the record was made, not since the last call. To wait for
  // one more event, pass the number already received plus one.
  bool WaitForEvents(std::size_t n) {
    return WaitFor([&] { return _Received->events.size() >= n; });
  }

  LoopbackHttpServer _Page{"127.0.0.1"};
  LoopbackHttpServer _Other{"127.0.0.1"};      // another port: another origin in the same renderer
  LoopbackHttpServer _OtherHost{"127.0.0.2"};  // another site: a renderer of its own
  // Declared after the servers and so destroyed before them: the browser is gone before the
  // servers it may still be talking to.
  KORChromiumBrowser _Browser;
  std::shared_ptr<Received> _Received = std::make_shared<Received>();
  std::shared_ptr<std::string> _Shot = std::make_shared<std::string>();  // the file /shot.png serves
};

// Launch starts the process early, and Start then either takes it over or replaces it. The process
// id tells the two apart.
TEST_F(ChromiumBrowserTest, StartAdoptsTheBrowserLaunchedAheadForTheSameOptions) {
  std::string error;
  ASSERT_TRUE(_Browser.Launch({}, error)) << error;
  const pid_t launched = _Browser.ProcessId();
  EXPECT_TRUE(_Browser.IsLaunchedFor({}));
  ASSERT_TRUE(Start());
  EXPECT_EQ(_Browser.ProcessId(), launched) << "the launched browser finished its start";
  ASSERT_TRUE(_Browser.Navigate(_Page.Url("/page")));
  ASSERT_TRUE(WaitForEvents(1));
  EXPECT_EQ(_Received->events[0].bytes, "Loaded=1");

  // Launched for other options, it is replaced by one with the options asked for.
  ASSERT_TRUE(_Browser.Launch({}, error)) << error;
  const pid_t other = _Browser.ProcessId();
  // Differs from the default options in the width alone, which is enough for the launched browser
  // not to match.
  KORChromiumBrowser::Options smaller;
  smaller.width = 640;
  EXPECT_FALSE(_Browser.IsLaunchedFor(smaller));
  ASSERT_TRUE(Start(smaller));
  EXPECT_NE(_Browser.ProcessId(), other);
  std::string width;
  // Asks the page itself, which proves that the new width reached the browser and not just the
  // options. The number comes back as text.
  ASSERT_TRUE(_Browser.Evaluate("innerWidth", width, std::chrono::seconds(10))) << width;
  EXPECT_EQ(width, "640");
}

TEST_F(ChromiumBrowserTest, NotificationsArriveWithTheirExactBytes) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(_Browser.Navigate(_Page.Url("/page")));
  ASSERT_TRUE(WaitForEvents(1));
  // One MiB of filler followed by a two-byte character, so a message far larger than a usual read
  // must be put together again without harm to its end.
  const std::string big(1 << 20, 'x');
  // The texts cover percent escapes that must not be decoded, further equals signs, backslashes
  // and quotes, UTF-8 characters of two, three and four bytes, a large payload and an empty one.
  // The third literal is split because the letter e after \x9F would otherwise be read as another
  // hex digit.
  const std::vector<std::string> texts = {
      "StartUpload=%7B%22platform_instance%22%3A%22http%3A%2F%2Fh%2F%22%7D",
      "PlatformChange=a=b%25=c \\ \"quoted\"",
      "Gr\xC3\xBC\xC3\x9F" "e=\xE2\x82\xAC \xF0\x9F\x98\x80",
      "Big=" + big + "\xC3\xA9",
      "",
  };
  for (const auto& text : texts) ASSERT_TRUE(_Browser.ExecuteJavaScript("korHostNotify(" + Literal(text) + ")"));
  // Loaded=1 plus the five texts makes six events.
  ASSERT_TRUE(WaitForEvents(1 + texts.size()));
  std::vector<std::string> expected = {"Loaded=1"};
  expected.insert(expected.end(), texts.begin(), texts.end());
  EXPECT_EQ(_Received->Notifications(), expected);
  EXPECT_EQ(_Received->Count(Kind::NavigationError), 0u);
  // The journal names a notification by the part before its first equals sign and leaves out the
  // value.
  EXPECT_EQ(_Received->JournalLines("page notification StartUpload ("), 1u);
  EXPECT_EQ(_Received->JournalLines("%7B"), 0u) << "payloads stay out of the journal";
}

TEST_F(ChromiumBrowserTest, OnlyTheMainFrameAtThePanelsOriginIsHeard) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(_Browser.Navigate(_Page.Url("/framed")));
  ASSERT_TRUE(WaitForEvents(1));
  // Comparing the whole list proves both things at once: the main frame was heard and no frame's
  // text came through.
  EXPECT_EQ(_Received->Notifications(), std::vector<std::string>{"main=after frames"});
  // The frames notify before the page's load event. Those of the same origin and of the other
  // port run in the page's renderer and are dropped; the other host's frame runs in a renderer
  // the page's session does not see, so its call never reaches the host at all.
  EXPECT_GE(_Received->JournalLines("page notification dropped: from a sub-frame"), 2u);

  // The page leaves for another origin by itself: its notifications no longer count.
  ASSERT_TRUE(_Browser.Navigate(_Page.Url("/leave")));
  // A dropped notification gives no event to wait for, so its journal line is the sign that the
  // new page has run and its call was read. Only then does the unchanged count below mean
  // anything.
  ASSERT_TRUE(WaitFor([&] { return _Received->JournalLines("from another origin") == 1; }));
  EXPECT_EQ(_Received->Notifications().size(), 1u);
}

// Covers loads the browser attempts and that fail, and addresses Navigate refuses outright. Both
// must end in one NavigationError event, so a caller can rely on the event whatever Navigate
// returned.
TEST_F(ChromiumBrowserTest, FailedLoadsGiveNavigationError) {
  ASSERT_TRUE(Start());
  // accepted is what Navigate must return; reason is a part of the event's detail, not the whole
  // text.
  struct Case {
    std::string address;
    bool accepted;
    std::string reason;
  };
  // The upper-case FILE row shows that the scheme is compared without regard to case. The
  // javascript and data rows would send a notification if they ran.
  const std::vector<Case> cases = {
      {"http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/", true, "ERR_CONNECTION_REFUSED"},
      {_Page.Url("/missing"), true, "HTTP 404"},
      {_Page.Url("/broken"), true, "HTTP 500"},
      {"javascript:korHostNotify('x')", false, "not one a web page can be shown from"},
      // What is on the disk (a file a page saved, say) is never shown, nor the browser's own pages.
      {"file:///etc/hostname", false, "not one a web page can be shown from"},
      {"FILE:///etc/hostname", false, "not one a web page can be shown from"},
      {"about:version", false, "not one a web page can be shown from"},
      {"data:text/html,<script>korHostNotify('x')</script>", false, "not one a web page can be shown from"},
  };
  for (const auto& c : cases) {
    // Also the index of the event this case must add: with three events received so far, the new
    // one is events[3].
    const std::size_t before = _Received->events.size();
    EXPECT_EQ(_Browser.Navigate(c.address), c.accepted) << c.address;
    ASSERT_TRUE(WaitForEvents(before + 1)) << c.address;
    const auto& event = _Received->events[before];
    EXPECT_EQ(event.kind, Kind::NavigationError) << c.address;
    EXPECT_NE(event.detail.find(c.reason), std::string::npos) << c.address << ": " << event.detail;
  }
  // The browser shows a good page afterwards, without an error for it.
  const std::size_t before = _Received->events.size();
  ASSERT_TRUE(_Browser.Navigate(_Page.Url("/page")));
  // The list has to be empty until this page is heard, otherwise the wait would end at once. The
  // refused scripts above therefore must not have run.
  ASSERT_TRUE(WaitFor([&] { return !_Received->Notifications().empty(); }));
  EXPECT_EQ(_Received->events.size(), before + 1);
  EXPECT_EQ(_Received->events.back().kind, Kind::Notification);
}

TEST_F(ChromiumBrowserTest, ScriptsRunAndAnswer) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(_Browser.Navigate(_Page.Url("/page")));
  ASSERT_TRUE(WaitForEvents(1));
  // The doubled backslash leaves the escape for JavaScript to resolve. The character comes back
  // below as the UTF-8 bytes C3 A9.
  ASSERT_TRUE(_Browser.ExecuteJavaScript("window.shared = 'set by the host \\u00e9'"));
  // An empty script is accepted and must not upset the calls after it.
  ASSERT_TRUE(_Browser.ExecuteJavaScript(""));
  std::string value;
  // A string result comes back bare, without quotes, while the object below comes back as compact
  // JSON text.
  ASSERT_TRUE(_Browser.Evaluate("window.shared", value, std::chrono::seconds(20))) << value;
  EXPECT_EQ(value, "set by the host \xC3\xA9");
  ASSERT_TRUE(_Browser.Evaluate("({a: [1, 2]})", value, std::chrono::seconds(20))) << value;
  EXPECT_EQ(value, R"({"a":[1,2]})");
  // On failure the same output parameter carries the error text, which is why the assertions here
  // print value.
  EXPECT_FALSE(_Browser.Evaluate("throw new Error('refused by the page')", value, std::chrono::seconds(20)));
  EXPECT_NE(value.find("refused by the page"), std::string::npos) << value;
}

TEST_F(ChromiumBrowserTest, LoneSurrogatesAreDroppedAndTheBrowserGoesOn) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(_Browser.Navigate(_Page.Url("/page")));
  ASSERT_TRUE(WaitForEvents(1));
  // Half of a surrogate pair is legal in a JavaScript string but has no valid UTF-8 form, so the
  // message that carries it cannot be parsed by the host.
  ASSERT_TRUE(_Browser.ExecuteJavaScript("korHostNotify('Bad=\\ud800')"));
  std::string value;
  // An answer that cannot be read fails at once rather than at the time limit.
  EXPECT_FALSE(_Browser.Evaluate("'\\udc00'", value, std::chrono::seconds(20)));
  EXPECT_EQ(value, "the browser's answer could not be read");
  // Shows that the unreadable messages cost only themselves: the next notification arrives,
  // directly after Loaded=1.
  ASSERT_TRUE(_Browser.ExecuteJavaScript("korHostNotify('After=1')"));
  ASSERT_TRUE(WaitForEvents(2));
  EXPECT_EQ(_Received->Notifications(), (std::vector<std::string>{"Loaded=1", "After=1"}));
  // One line for the notification and one for the answer to Evaluate.
  EXPECT_GE(_Received->JournalLines("not valid JSON"), 2u);
  EXPECT_TRUE(_Browser.IsAlive());
}

// While the host is inside a nested turn of the loop, messages from the browser are still read,
// but events are held back until the turn has ended.
TEST_F(ChromiumBrowserTest, EventsWaitWhileANestedTurnRuns) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(_Browser.Navigate(_Page.Url("/page")));
  ASSERT_TRUE(WaitForEvents(1));
  {
    // The nested turn lasts as long as this object, so the closing brace of the block is what
    // releases the waiting event.
    KOREventLoop::NestedTurn transfer(KOREventLoop::Main());
    ASSERT_TRUE(_Browser.ExecuteJavaScript("korHostNotify('During=transfer')"));
    // The host's side has read it (its journal line is host work and runs nested)...
    ASSERT_TRUE(WaitFor([&] { return _Received->JournalLines("page notification During") == 1; }));
    // ...an Evaluate in the nested turn is answered too...
    std::string value;
    EXPECT_TRUE(_Browser.Evaluate("1 + 1", value, std::chrono::seconds(20)));
    EXPECT_EQ(value, "2");
    // ...but the event waits for the base level, where the host can see it waiting by name.
    EXPECT_EQ(_Received->events.size(), 1u);
    // The lookup is by name, the part before the equals sign. The full text During=transfer
    // therefore finds nothing, and Loaded was delivered before the turn began.
    EXPECT_TRUE(_Browser.HasWaitingNotification("During"));
    EXPECT_FALSE(_Browser.HasWaitingNotification("Loaded"));
    EXPECT_FALSE(_Browser.HasWaitingNotification("During=transfer"));
  }
  ASSERT_TRUE(WaitForEvents(2));
  EXPECT_EQ(_Received->events.back().bytes, "During=transfer");
  EXPECT_FALSE(_Browser.HasWaitingNotification("During"));
}

// A sign-in window ends where the login server sends it back to the service: that address is
// known to the host, and no request for it leaves the browser.
TEST_F(ChromiumBrowserTest, LoadsStoppedBeforeTheyLeaveTheBrowser) {
  // The handler runs on the server's side while the test reads the count, hence the atomic, shared
  // by both.
  auto serviceRequests = std::make_shared<std::atomic<int>>(0);
  LoopbackHttpServer service{"127.0.0.2"};
  service.server().Get("/service", [serviceRequests](const httplib::Request&, httplib::Response& res) {
    ++*serviceRequests;
    Html(res, "<p>service page</p>");
  });
  service.Start();
  const std::string back = service.Url("/service?ticket=ST-1-x");
  _Page.server().Get("/signin", [back](const httplib::Request&, httplib::Response& res) { res.set_redirect(back); });
  ASSERT_TRUE(Start());
  // Given without the query, while the redirect goes to the same address with a ticket appended.
  // The match thus does not need the whole address to be equal, and the stopped address is
  // reported in full.
  ASSERT_TRUE(_Browser.StopBefore(service.Url("/service")));
  ASSERT_TRUE(_Browser.Navigate(_Page.Url("/page")));
  ASSERT_TRUE(WaitForEvents(1));  // other addresses load as before
  EXPECT_EQ(_Browser.StoppedAddress(), "");
  ASSERT_TRUE(_Browser.Navigate(_Page.Url("/signin")));
  // The stop raises no event that the test waits for; it is seen by asking for the address until
  // it is no longer empty.
  ASSERT_TRUE(WaitFor([&] { return !_Browser.StoppedAddress().empty(); }));
  EXPECT_EQ(_Browser.StoppedAddress(), back);
  EXPECT_EQ(*serviceRequests, 0);
}

// Two limits guard the queue that builds up during a nested turn: 1000 notifications and 64 MiB.
// Each is passed in turn, and what fitted must still arrive in order.
TEST_F(ChromiumBrowserTest, APageThatFloodsTheHostDuringATransferIsCutOffAtTheLimit) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(_Browser.Navigate(_Page.Url("/page")));
  ASSERT_TRUE(WaitForEvents(1));
  {
    KOREventLoop::NestedTurn transfer(KOREventLoop::Main());
    // One script sends 3000 notifications in a single go, three times the number that may wait.
    ASSERT_TRUE(_Browser.ExecuteJavaScript("for (let i = 0; i < 3000; ++i) korHostNotify('n=' + i)"));
    ASSERT_TRUE(WaitFor([&] { return _Received->JournalLines("page notifications dropped") == 1; }));
    // Answered after the page's script ended: every notification has been read by now.
    std::string value;
    EXPECT_TRUE(_Browser.Evaluate("1", value, std::chrono::seconds(20)));
    EXPECT_EQ(_Received->events.size(), 1u);
  }
  ASSERT_TRUE(WaitForEvents(1001));
  // The condition is never true, so this simply pumps for 300 ms. A surplus event would turn up in
  // that time and spoil the exact count below.
  PumpEventLoopUntil([] { return false; }, std::chrono::milliseconds(300));
  const std::vector<std::string> heard = _Received->Notifications();
  ASSERT_EQ(heard.size(), 1001u);  // "Loaded=1" and the first 1000, in order
  EXPECT_EQ(heard[1], "n=0");
  EXPECT_EQ(heard.back(), "n=999");
  EXPECT_EQ(_Received->JournalLines("page notifications dropped"), 1u) << "one line for the whole burst";
  // Once the host has caught up, the page is heard again.
  ASSERT_TRUE(_Browser.ExecuteJavaScript("korHostNotify('After=1')"));
  // Loaded=1, the 1000 that were kept and this one make 1002.
  ASSERT_TRUE(WaitForEvents(1002));
  EXPECT_EQ(_Received->events.back().bytes, "After=1");

  // Few but large: what waits is bounded in bytes too (64 MiB). 72 MiB through the pipe take an
  // unoptimised build (the sanitizers') far longer than the other waits' 20 s.
  constexpr auto kBigFlood = std::chrono::seconds(120);
  {
    KOREventLoop::NestedTurn transfer(KOREventLoop::Main());
    // Each text is 8 MiB plus the four bytes of its prefix, 8388612 bytes. Seven take 58720284
    // bytes, but eight take 67108896, which is 32 more than the 67108864 of 64 MiB, so the eighth
    // no longer fits.
    ASSERT_TRUE(_Browser.ExecuteJavaScript("const big = 'x'.repeat(8 << 20); for (let i = 0; i < 9; ++i) korHostNotify('big=' + big)"));
    // The record still holds the line of the first burst, so the second burst brings the count to
    // two.
    ASSERT_TRUE(PumpEventLoopUntil([&] { return _Received->JournalLines("page notifications dropped") == 2; }, kBigFlood));
    std::string value;
    // The answer comes after the script has ended, so all nine texts have been read before the
    // nested turn is left.
    EXPECT_TRUE(_Browser.Evaluate("1", value, kBigFlood));
  }
  // 1002 events from before plus the seven large ones that fit.
  ASSERT_TRUE(PumpEventLoopUntil([&] { return _Received->events.size() >= 1002 + 7; }, kBigFlood));
  PumpEventLoopUntil([] { return false; }, std::chrono::milliseconds(300));
  std::size_t big = 0, bytes = 0;
  for (const std::string& text : _Received->Notifications())
    if (text.rfind("big=", 0) == 0) {
      ++big;
      bytes += text.size();
    }
  EXPECT_EQ(big, 7u) << "7 of 8 MiB and a little fit in 64 MiB";
  EXPECT_LE(bytes, 64u << 20);
}

TEST_F(ChromiumBrowserTest, ScreenshotIsARealPngOfTheWindow) {
  KORChromiumBrowser::Options options;
  // The size fixes the point that is read back below: the block of the page lies around the middle
  // of 640 by 480.
  options.width = 640;
  options.height = 480;
  ASSERT_TRUE(Start(options));
  ASSERT_TRUE(_Browser.Navigate(_Page.Url("/block")));
  ASSERT_TRUE(WaitForEvents(1));
  TempDir dir;
  const std::string file = (dir.path() / "page.png").string();
  std::string error;
  ASSERT_TRUE(_Browser.Screenshot(file, error)) << error;
  // The page drawn, not an empty image of its size: the page reads the block back from the PNG.
  *_Shot = file;
  std::string pixel;
  // The page fetches the file from its own origin, draws it on a canvas and returns the colour of
  // one pixel. The script gives a promise, and Evaluate answers with the value it resolves to.
  ASSERT_TRUE(_Browser.Evaluate("fetch('/shot.png').then(r => r.blob()).then(createImageBitmap).then(b => {"
                                "  const c = new OffscreenCanvas(b.width, b.height).getContext('2d');"
                                "  c.drawImage(b, 0, 0);"
                                "  return Array.from(c.getImageData(320, 240, 1, 1).data).join(','); })",
                                pixel, std::chrono::seconds(20)))
      << pixel;
  // The block's red, green and blue, then 255 for full opacity.
  EXPECT_EQ(pixel, "40,110,170,255") << "the middle of the screenshot is not the page's block";
  std::ifstream in(file, std::ios::binary);
  const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A PNG starts with 8 signature bytes and an IHDR chunk of 25 (length 4, type 4, data 13,
  // checksum 4), 33 in all. Having more than that keeps the reads below inside the string.
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  // Reads a big-endian 32-bit number. The cast to an unsigned byte comes first because char may be
  // signed: the width 640 is stored as 00 00 02 80, and 80 would otherwise be extended to a
  // negative number.
  auto be32 = [&](std::size_t at) {
    return (std::uint32_t(std::uint8_t(png[at])) << 24) | (std::uint32_t(std::uint8_t(png[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(png[at + 2])) << 8) | std::uint32_t(std::uint8_t(png[at + 3]));
  };
  // The width follows the signature, the chunk length and the chunk type (8 + 4 + 4 = 16), and the
  // height comes four bytes later.
  EXPECT_EQ(be32(16), 640u);
  EXPECT_EQ(be32(20), 480u);

  // A planted link is not followed.
  const std::string link = (dir.path() / "link.png").string();
  const std::string victim = dir.write("victim", "keep");
  std::filesystem::create_symlink(victim, link);
  // Must fail with an error text, and the file the link points to must keep its content, which is
  // read back below.
  EXPECT_FALSE(_Browser.Screenshot(link, error));
  EXPECT_FALSE(error.empty());
  std::ifstream kept(victim);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()), "keep");
}

TEST_F(ChromiumBrowserTest, CookiesGoBothWays) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(_Browser.Navigate(_Page.Url("/page")));
  ASSERT_TRUE(WaitForEvents(1));
  ASSERT_TRUE(_Browser.ExecuteJavaScript("document.cookie = 'flavour=oat; path=/'"));
  std::vector<KORChromiumBrowser::Cookie> cookies;
  // ExecuteJavaScript does not wait for the script to finish, so the cookie may not be there at
  // the first try; ask again until it is.
  ASSERT_TRUE(WaitFor([&] {
    return _Browser.GetCookies(cookies, std::chrono::seconds(20)) && !cookies.empty();
  }));
  ASSERT_EQ(cookies.size(), 1u);
  EXPECT_EQ(cookies[0].name, "flavour");
  EXPECT_EQ(cookies[0].value, "oat");
  EXPECT_EQ(cookies[0].domain, "127.0.0.1");
  EXPECT_EQ(cookies[0].path, "/");
  EXPECT_LT(cookies[0].expires, 0) << "a session cookie";

  KORChromiumBrowser::Cookie copied{"CASTGC", "TGT-1-abc", "127.0.0.1", "/", false, true, -1};
  ASSERT_TRUE(_Browser.SetCookie(copied));
  ASSERT_TRUE(_Browser.GetCookies(cookies, std::chrono::seconds(20)));
  // The vector already held one cookie, so a size of two also shows that GetCookies replaces the
  // content and does not append to it.
  ASSERT_EQ(cookies.size(), 2u);
  std::string visible;
  ASSERT_TRUE(_Browser.Evaluate("document.cookie", visible, std::chrono::seconds(20)));
  EXPECT_EQ(visible, "flavour=oat") << "an httpOnly cookie stays out of the page";
  // The value of a cookie must not reach the journal either.
  EXPECT_EQ(_Received->JournalLines("TGT-1-abc"), 0u);
}

TEST_F(ChromiumBrowserTest, TheEndOfThePageClosesThePanelOnce) {
  // The browser refuses window.close() to a page with history; the panel hears it all the same,
  // every time (ten times in a row), and once however often the page asks.
  std::vector<std::pair<std::string, std::function<void()>>> endings;
  // The endings are functions, called later, so each acts on the browser that is running in its
  // own round.
  for (int i = 0; i < 10; ++i)
    endings.emplace_back("the page closes its window, run " + std::to_string(i + 1),
                         [&] { ASSERT_TRUE(_Browser.ExecuteJavaScript("window.close(); window.close()")); });
  endings.emplace_back("the browser dies", [&] { ASSERT_EQ(::kill(_Browser.ProcessId(), SIGKILL), 0); });
  for (const auto& [name, end] : endings) {
    SCOPED_TRACE(name);
    // A fresh record for each round, made before Start so that the new sinks hold it. The counts
    // below then start at zero.
    _Received = std::make_shared<Received>();
    ASSERT_TRUE(Start());
    ASSERT_TRUE(_Browser.Navigate(_Page.Url("/page")));
    ASSERT_TRUE(WaitForEvents(1));
    ASSERT_TRUE(_Browser.Navigate(_Page.Url("/page")));  // the page has a history now
    ASSERT_TRUE(WaitForEvents(2));
    // An ASSERT inside the function leaves only that function, not the test; the wait below would
    // then time out and stop the test.
    end();
    ASSERT_TRUE(WaitFor([&] { return _Received->Count(Kind::PanelClosed) == 1; }));
    EXPECT_FALSE(_Browser.IsAlive());
    std::string value;
    // With the browser gone, Evaluate must return false.
    EXPECT_FALSE(_Browser.Evaluate("1", value, std::chrono::seconds(20)));
    // Gives a second closing event, if one were queued, the chance to arrive before the count is
    // checked again.
    PumpEventLoopOnce();
    EXPECT_EQ(_Received->Count(Kind::PanelClosed), 1u);
    // Called by hand so that each round checks for leftovers and leaves the browser closed for the
    // next Start. The framework calls it once more after the test.
    TearDown();
  }
}

TEST_F(ChromiumBrowserTest, AFrameInsideThePageCannotCloseThePanel) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(_Browser.Navigate(_Page.Url("/closes")));
  ASSERT_TRUE(WaitForEvents(1));
  // The journal line proves that the request reached the host and was dropped there. Without it,
  // an open panel could just mean that the request was still on its way.
  ASSERT_TRUE(WaitFor([&] { return _Received->JournalLines("close request dropped: from a sub-frame") == 1; }));
  EXPECT_EQ(_Received->Count(Kind::PanelClosed), 0u);
  EXPECT_TRUE(_Browser.IsAlive());
}

TEST_F(ChromiumBrowserTest, APageCannotSaveAFileNorShowOneFromTheDisk) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(_Browser.Navigate(_Page.Url("/downloads")));
  ASSERT_TRUE(WaitForEvents(1));
  ASSERT_TRUE(_Browser.ExecuteJavaScript("document.getElementById('save').click()"));
  // Two lines are awaited, the refusal with the address and the cancelling, so the search for the
  // file below does not run too early.
  ASSERT_TRUE(WaitFor([&] { return _Received->JournalLines("download refused: " + _Page.Url("/saved.html")) == 1; }));
  ASSERT_TRUE(WaitFor([&] { return _Received->JournalLines("download cancelled") == 1; }));
  // The file is nowhere the browser could write: not in its profile (its home), nor in the
  // download folder of the host's user.
  std::error_code ec;
  // The browser is still running and may remove files during the walk. The forms that take an
  // error code end the loop in that case, where the others would throw.
  for (auto it = std::filesystem::recursive_directory_iterator(_Browser.ProfileDirectory(), ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    EXPECT_EQ(it->path().filename().string().find("saved"), std::string::npos) << it->path();
  // Skipped when HOME is not set, as there is then no folder to look in.
  if (const char* home = std::getenv("HOME")) {
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(home) / "Downloads" / "saved.html"));
  }
  EXPECT_EQ(_Received->Notifications(), std::vector<std::string>{"Loaded=1"});
  EXPECT_TRUE(_Browser.IsAlive());
}

TEST_F(ChromiumBrowserTest, NothingReachesTheSinksAfterClose) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(_Browser.Navigate(_Page.Url("/page")));
  // Stops at the first sign of activity, whether the notification is still queued or already
  // delivered, so that Close has a chance to meet a queued one.
  ASSERT_TRUE(WaitFor([&] { return KOREventLoop::Main().PendingCount() > 0 || !_Received->events.empty(); }));
  // Zero or one, depending on how far the notification got; the test only requires that the number
  // does not grow after Close.
  const std::size_t seen = _Received->events.size();
  const pid_t pid = _Browser.ProcessId();
  const std::string profile = _Browser.ProfileDirectory();
  _Browser.Close();  // with the notification, maybe, still queued
  // Would run a callback still queued from before Close.
  PumpEventLoopOnce();
  EXPECT_EQ(_Received->events.size(), seen);
  EXPECT_FALSE(std::filesystem::exists(profile));
  EXPECT_TRUE(PumpEventLoopUntil([&] { return BrowserProcessesLeft(pid, profile).empty(); }, std::chrono::seconds(10)));
}

// A page nobody sees runs on the headless shell when it is there; a window, a host without the
// shell, or a program the caller or the setting names, gets what it asks for.
TEST(ChromiumProgram, TheHeadlessShellForHiddenPagesUnlessAnotherIsNamed) {
  TempDir both, fullOnly, shellOnly;
  // Writes a stub under the given name and makes it executable. The stub is only looked up here,
  // not started by the test.
  const auto program = [](const TempDir& dir, const char* name) {
    const std::string path = dir.write(name, "#!/bin/sh\nexit 0\n");
    ::chmod(path.c_str(), 0755);
    return path;
  };
  const std::string full = program(both, kKORChromiumFullBrowser), shell = program(both, kKORChromiumHeadlessShell);
  const std::string onlyFull = program(fullOnly, kKORChromiumFullBrowser);
  const std::string onlyShell = program(shellOnly, kKORChromiumHeadlessShell);
  struct Case {
    // A reference to one of the directories above, which live until the test ends and so outlast
    // the table.
    const TempDir& path;                 // PATH
    std::string configured;
    std::optional<std::string> setting;  // KOR_CHROMIUM
    bool visible;
    std::string expected;
  };
  // This directory is on no PATH used here; its program can be found only through the list passed
  // as the last argument.
  TempDir library;
  const std::string binary = program(library, kKORChromiumHeadlessShell);
  // The rows show the precedence: the configured program beats the setting, and the setting beats
  // the choice by visibility. A setting without a directory is looked up on PATH, and an empty one
  // counts as not set. A visible window with only the shell installed yields an empty string, not
  // the shell.
  const std::vector<Case> cases = {
      {both, "", std::nullopt, false, shell},
      {both, "", std::nullopt, true, full},
      {fullOnly, "", std::nullopt, false, onlyFull},
      {shellOnly, "", std::nullopt, true, ""},
      {both, "", "chromium", false, full},
      {both, "", shell, true, shell},
      {both, onlyFull, shell, false, onlyFull},
      {both, "", "", false, shell},
  };
  for (const auto& c : cases) {
    // Both variables are set for one row only and put back at the end of each round.
    ScopedEnv path("PATH", c.path.str());
    ScopedEnv setting("KOR_CHROMIUM", c.setting);
    EXPECT_EQ(KORChromiumProgram(c.configured, c.visible, {}), c.expected)
        << c.path.str() << " " << c.configured << " " << c.setting.value_or("(unset)") << " " << c.visible;
  }
  // The shell's own binary comes first, so the browser is the host's child, not a shell's.
  ScopedEnv path("PATH", both.str());
  ScopedEnv unset("KOR_CHROMIUM", std::nullopt);
  // The absent entry is passed over and the next one that exists wins, even though PATH has a
  // shell as well. For a visible page, in the next check, the list is not used.
  EXPECT_EQ(KORChromiumProgram("", false, {(library.path() / "absent").string(), binary}), binary);
  EXPECT_EQ(KORChromiumProgram("", true, {binary}), full);
  EXPECT_EQ(KORChromiumProgramName(shell), kKORChromiumHeadlessShell);
}

// Compares the whole error text, since that text is what the user gets to act on.
TEST(ChromiumBrowserStart, FailuresSayWhatToDo) {
  TempDir dir;
  // Writes two lines to standard error and exits at once; both lines must appear in the error,
  // joined by the line break between them.
  const std::string failing = dir.write("chromium", "#!/bin/sh\necho 'first line' >&2\necho 'cannot open display' >&2\nexit 1\n");
  // exec puts sleep in the place of the shell, so the process that was started is the one that
  // stays silent, with no child that could be left behind.
  const std::string silent = dir.write("silent", "#!/bin/sh\nexec sleep 60\n");
  ::chmod(dir.str().c_str(), 0755);  // the browser's user (one of its own, for a host running as root) runs them
  ::chmod(failing.c_str(), 0755);
  ::chmod(silent.c_str(), 0755);
  // An empty executable leaves the choice to the setting, so the same failure can be reached both
  // ways.
  struct Case {
    std::string executable;
    std::optional<std::string> setting;  // KOR_CHROMIUM
    std::string error;
  };
  const std::vector<Case> cases = {
      {(dir.path() / "absent").string(), std::nullopt, "chromium not found: install the chromium package or set KOR_CHROMIUM"},
      {"", (dir.path() / "absent").string(), "chromium not found: install the chromium package or set KOR_CHROMIUM"},
      {failing, std::nullopt, "chromium exited at start-up: first line\ncannot open display"},
      {"", failing, "chromium exited at start-up: first line\ncannot open display"},
      {silent, std::nullopt,
       "silent did not answer within 300 ms of starting; check that `silent --headless --version` works"},
  };
  for (const auto& c : cases) {
    ScopedEnv setting("KOR_CHROMIUM", c.setting);
    KORChromiumBrowser browser;
    KORChromiumBrowser::Options options;
    options.executable = c.executable;
    // Long enough for the failing stub to exit, short enough not to wait for the silent one. The
    // number appears in the expected message, so the two must be changed together.
    options.startLimit = std::chrono::milliseconds(300);
    std::string error;
    // Both sinks are empty functions: a start that fails must manage without them.
    EXPECT_FALSE(browser.Start(options, {}, {}, error));
    EXPECT_EQ(error, c.error);
    EXPECT_FALSE(browser.IsAlive());
    EXPECT_TRUE(browser.ProfileDirectory().empty()) << "the profile is removed";
  }
}

}  // namespace
