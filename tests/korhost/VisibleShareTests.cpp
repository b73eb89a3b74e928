// korhost share --show as a person lives it, on a virtual display: the share window, the sign-in
// window and the notices are real Chromium windows under a window manager, and the test plays the
// person with the keyboard and the window manager's close, never through a door of korhost's own.
// No credentials are in korhost's environment: only the sign-in window can sign in.
#include <signal.h>

#include <atomic>
#include <future>
#include <mutex>
#include <regex>

#include <gmock/gmock.h>

#include "tests/korhost/KorhostFixture.h"
#include "tests/korhost/VirtualDisplay.h"
#include "tests/support/BoundedWait.h"

using testing::HasSubstr;
using testing::Not;
using namespace std::chrono_literals;

namespace {

const std::string kBicycle = std::string(LUM_SOURCE_DIR) + "/resources/products/bicycle.json";
// The display's waits grow these with the load.
constexpr auto kWindowLimit = 30s;

// The share page's keyboard order: server, community, content type, Share, Cancel; the
// keyboard starts in the server list.
const std::vector<std::string> kToShare = {"Tab", "Tab", "Tab", "Return"};

class VisibleShareTest : public KorhostTest {
 public:
  void SetUp() override {
    KorhostTest::SetUp();
    ASSERT_EQ(display.Problem(), "");
  }
  void TearDown() override {
    // A test that failed while korhost waits for the person ends it, instead of waiting out
    // korhost's own --timeout.
    if (_Run.valid() && Running() && _Pid > 0) ::kill(_Pid, SIGTERM);
    if (_Run.valid()) _Run.wait();
    KorhostTest::TearDown();
  }

  // korhost share --show, running while the test plays the person.
  void Start(int timeoutSeconds = 120, KorhostEnv more = {}) {
    KorhostEnv env = {{"DISPLAY", display.Name()},
                      {"KORTemp", dir().str()},
                      {"KOR_LOGON_USER", std::nullopt},
                      {"KOR_LOGON_PASSWORD", std::nullopt}};
    env.merge(more);
    _Pid = 0;
    _Shares = 0;
    {
      std::lock_guard lock(_JournalMutex);
      _Journal.clear();
    }
    _Run = std::async(std::launch::async, [this, env, timeoutSeconds] {
      // -v: the journal tells what the page sent and how each notice was answered.
      return Run({"-v", "share", kBicycle, "--select", "City bicycle", "--show", "--timeout", std::to_string(timeoutSeconds)},
                 env, [this](const std::string& err, int pid) {
                   _Pid = pid;
                   std::lock_guard lock(_JournalMutex);
                   _Journal = err;
                 });
    });
  }
  bool Running() { return _Run.wait_for(0s) != std::future_status::ready; }
  // korhost's end; its own --timeout and RunKorhost's limit bound the wait.
  KorhostRun Finish() { return _Run.get(); }

  // Until korhost's journal tells `what` for the `count`th time.
  testing::AssertionResult JournalTells(const std::string& what, std::size_t count, std::chrono::milliseconds limit) {
    const auto told = [&] {
      std::lock_guard lock(_JournalMutex);
      std::size_t n = 0;
      for (size_t at = _Journal.find(what); at != std::string::npos; at = _Journal.find(what, at + 1)) ++n;
      return n >= count;
    };
    const testing::AssertionResult seen = WaitUntil("korhost's \"" + what + "\"", told, ForLoad(limit));
    if (seen) return seen;
    std::lock_guard lock(_JournalMutex);
    return testing::AssertionFailure() << seen.message() << "; windows: " << display.Windows() << "; journal:\n"
                                       << _Journal;
  }

  // The share window, once a person can use it: its title comes with the page, its lists and
  // Share with the page's script a moment later.
  std::string ShareWindow() {
    const std::string window = display.WaitForWindow("^Share to ", kWindowLimit);
    EXPECT_NE(window, "") << "no share window; windows: " << display.Windows() << "; journal:\n" << Journal();
    if (window.empty()) return window;
    EXPECT_TRUE(WaitUntil("the page's request of its script",
                          [this] { return server().countRequests("/static/share.js") > 0; }, ForLoad(kWindowLimit)));
    std::this_thread::sleep_for(ForLoad(500ms));  // the script runs once the page is parsed
    return window;
  }
  // Share clicked with the keyboard; answers the sign-in window that opens.
  std::string ClickShare(const std::string& share) {
    display.Keys(share, kToShare);
    EXPECT_TRUE(JournalTells("page notification StartUpload", ++_Shares, 10s)) << "the page did not take the click on Share";
    const std::string signIn = display.WaitForWindow("^korhost: sign in to ", kWindowLimit);
    EXPECT_NE(signIn, "") << "no sign-in window; windows: " << display.Windows() << "; journal:\n" << Journal();
    // It opens in front, with the keyboard.
    if (!signIn.empty()) {
      EXPECT_TRUE(display.WaitUntilActive(signIn, 10s));
    }
    return signIn;
  }
  std::string Journal() {
    std::lock_guard lock(_JournalMutex);
    return _Journal;
  }
  void SignIn(const std::string& window) {
    // The keyboard is in the user-name field when the window opens.
    display.Type(window, kUser);
    display.Keys(window, {"Tab"});
    display.Type(window, password());
    display.Keys(window, {"Return"});
  }
  std::string CasServer() {
    const std::string cas = server().casUrl();  // http://127.0.0.1:PORT/
    return cas.substr(cas.find("//") + 2, cas.size() - cas.find("//") - 3);
  }
  size_t ErrorLines(const std::string& err) {
    size_t lines = 0;
    for (size_t at = err.find("korhost: error: "); at != std::string::npos; at = err.find("korhost: error: ", at + 1))
      ++lines;
    return lines;
  }

  VirtualDisplay display;

 private:
  std::future<KorhostRun> _Run;
  std::atomic<int> _Pid{0};
  std::mutex _JournalMutex;
  std::string _Journal;  // korhost's standard error so far
  std::size_t _Shares = 0;
};

TEST_F(VisibleShareTest, ShareSignInAndTheNoticeThatWaitsForOk) {
  Start();
  const std::string share = ShareWindow();
  ASSERT_NE(share, "");
  const std::string signIn = ClickShare(share);
  ASSERT_NE(signIn, "") << "no sign-in window";
  EXPECT_EQ(display.Title(signIn), "korhost: sign in to " + CasServer());
  SignIn(signIn);
  // The window closes when the CAS server sends it back to the service.
  EXPECT_TRUE(display.WaitUntilGone(signIn, 10s));
  const std::string notice = display.WaitForWindow("^korhost: Information$", kWindowLimit);
  ASSERT_NE(notice, "") << "the result was not shown; windows: " << display.Windows() << "; journal:\n" << Journal();
  ASSERT_EQ(server().media().size(), 1u);
  // A modal box: korhost waits for the person.
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(Running());
  display.Keys(notice, {"Return"});
  const KorhostRun run = Finish();
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  const auto media = server().media();
  ASSERT_EQ(media.size(), 1u);
  EXPECT_EQ(run.out, "media id: " + media[0].id + "\nmedia address: " + server().communityUrl() + "media/" + media[0].id + "\n");
  EXPECT_THAT(run.err, HasSubstr("korhost: dialog Notif closed with OK"));
}

// The share ends while its sign-in window waits: the host closes that window at once, and even a
// sign-in typed right afterwards uploads nothing.
TEST_F(VisibleShareTest, ShareCancelledOrClosedDuringTheSignInUploadsNothing) {
  struct Case {
    const char* how;
    std::function<void(VirtualDisplay&, const std::string& share)> end;
    const char* said;
  };
  const Case cases[] = {
      {"Cancel in the page", [](VirtualDisplay& d, const std::string& share) { d.Keys(share, {"Tab", "Return"}); },
       "error: Cancel was clicked in the share window during the sign-in; nothing was uploaded"},
      {"the share window closed", [](VirtualDisplay& d, const std::string& share) { d.Close(share); },
       "error: the share window was closed during the sign-in; nothing was uploaded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Start();
    const std::string share = ShareWindow();
    ASSERT_NE(share, "");
    const std::string signIn = ClickShare(share);
    ASSERT_NE(signIn, "");
    c.end(display, share);
    SignIn(signIn);
    EXPECT_TRUE(display.WaitUntilGone(signIn, 5s)) << "the sign-in window stayed";
    const KorhostRun run = Finish();
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    EXPECT_THAT(run.err, HasSubstr(c.said));
    EXPECT_THAT(run.err, Not(HasSubstr("api/media/addmedia")));
    EXPECT_EQ(server().media().size(), 0u);
    EXPECT_FALSE(display.HasWindow("^korhost: "));
    EXPECT_EQ(run.out, "");
    // The next case starts once korhost's windows are gone.
    ASSERT_TRUE(display.WaitUntilGone(share, 10s));
  }
}

// Closed once, the sign-in window comes back saying why; closed again, the failure notice shows;
// the page then lets the person share again, and that share goes through.
TEST_F(VisibleShareTest, SignInWindowClosedTwiceThenSharedAgain) {
  Start();
  const std::string share = ShareWindow();
  ASSERT_NE(share, "");
  const std::string first = ClickShare(share);
  ASSERT_NE(first, "");
  display.Close(first);
  const std::string again = display.WaitForWindow("^korhost: sign in again to ", kWindowLimit);
  ASSERT_NE(again, "") << "no second sign-in window";
  display.Close(again);
  const std::string failed = display.WaitForWindow("^korhost: Sign-in failed$", kWindowLimit);
  ASSERT_NE(failed, "") << "the failure was not shown";
  display.Keys(failed, {"Return"});
  ASSERT_TRUE(display.WaitUntilGone(failed, 5s));
  // Back in the share window: once the host is done with that share, the page offers to share
  // again, with the keyboard on Share. Until then Share is off and Return does nothing, so the
  // person presses it until the page takes it.
  display.Keys(share, {});
  ASSERT_TRUE(WaitUntil("the page's offer to share again", [&] {
    display.Keys(share, {"Return"});
    return JournalTells("page notification StartUpload", 2, 500ms);
  }, ForLoad(20s))) << Journal();
  const std::string third = display.WaitForWindow("^korhost: sign in to ", kWindowLimit);
  ASSERT_NE(third, "") << "sharing again opened no sign-in window";
  SignIn(third);
  const std::string notice = display.WaitForWindow("^korhost: Information$", kWindowLimit);
  ASSERT_NE(notice, "");
  display.Keys(notice, {"Return"});
  const KorhostRun run = Finish();
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(server().media().size(), 1u);
  EXPECT_THAT(run.err, HasSubstr("korhost: dialog PublishOnQoLoCmdInvalidSelectionError closed with OK"));
}

// Nobody signs in: one deadline for the whole flow, one error line that says so.
TEST_F(VisibleShareTest, TimeoutEndsTheFlowWithOneSentence) {
  // Long enough for the browser and the click to come first, on a loaded machine too.
  const auto timeout = std::chrono::duration_cast<std::chrono::seconds>(ForLoad(15s));
  Start(static_cast<int>(timeout.count()));
  const std::string share = ShareWindow();
  ASSERT_NE(share, "");
  const std::string signIn = ClickShare(share);
  ASSERT_NE(signIn, "");
  const auto started = std::chrono::steady_clock::now();
  const KorhostRun run = Finish();
  EXPECT_LT(std::chrono::steady_clock::now() - started, timeout);
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(ErrorLines(run.err), 1u) << run.err;
  EXPECT_THAT(run.err, HasSubstr("korhost: error: nobody signed in within --timeout (" +
                                 std::to_string(timeout.count()) + " s); nothing was shared"));
  EXPECT_EQ(server().media().size(), 0u);
  EXPECT_FALSE(display.HasWindow("^korhost: "));
}

// korhost is set for the devserver's first instance; its page lists the second one too.
class VisibleTwoCommunitiesTest : public VisibleShareTest {
 public:
  void Configure(devserver::Options& options) override { options.secondCommunity = true; }
};

// The person picks the other server in the page's list: the module refuses it with the sign-in
// notice, and korhost's journal names the server and the setting as the notice comes, while the
// person can still go on.
TEST_F(VisibleTwoCommunitiesTest, ARefusedServerIsToldInTheJournalAsTheNoticeComes) {
  Start();
  const std::string share = ShareWindow();
  ASSERT_NE(share, "");
  display.Keys(share, {"Down"});  // the keyboard starts in the server list
  const std::string failed = display.WaitForWindow("^korhost: Sign-in failed$", kWindowLimit);
  ASSERT_NE(failed, "") << "the refusal was not shown; journal:\n" << Journal();
  display.Keys(failed, {"Return"});
  const std::string other = server().communityUrls().at(1);
  EXPECT_TRUE(JournalTells("korhost: the share page chose the server " + other +
                               ", which korhost is not set for: the module refused it before exporting or sending "
                               "anything, and the sign-in notice says no more; to share there, add " +
                               other + " to TQOLOER_OTHER_URLS (addresses separated by spaces)\n",
                           1, 10s));
  EXPECT_TRUE(Running());
  display.Close(share);
  const KorhostRun run = Finish();
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  EXPECT_TRUE(server().media(0).empty());
  EXPECT_TRUE(server().media(1).empty());
}

// The person picks the other server, which korhost is set for: the window shows that server's
// page, the share goes there, and korhost tells the item at that server.
TEST_F(VisibleTwoCommunitiesTest, AShareToTheOtherServerIsToldThere) {
  const std::string other = server().communityUrls().at(1);
  Start(120, {{"TQOLOER_OTHER_URLS", other}});
  const std::string share = ShareWindow();
  ASSERT_NE(share, "");
  display.Keys(share, {"Down"});  // the keyboard starts in the server list
  ASSERT_TRUE(JournalTells("shows " + other + "?page=sharefromkoradev", 1, 10s));
  ASSERT_TRUE(WaitUntil("the other server's page's request of its script",
                        [this] { return server().countRequests("/static/share.js") > 1; }, ForLoad(kWindowLimit)));
  std::this_thread::sleep_for(ForLoad(500ms));  // the script runs once the page is parsed
  const std::string signIn = ClickShare(share);
  ASSERT_NE(signIn, "");
  SignIn(signIn);
  const std::string notice = display.WaitForWindow("^korhost: Information$", kWindowLimit);
  ASSERT_NE(notice, "") << "the result was not shown; journal:\n" << Journal();
  display.Keys(notice, {"Return"});
  const KorhostRun run = Finish();
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_TRUE(server().media(0).empty());
  const auto media = server().media(1);
  ASSERT_EQ(media.size(), 1u) << run.err;
  EXPECT_EQ(run.out, "media id: " + media[0].id + "\nmedia address: " + other + "media/" + media[0].id + "\n");
}

}  // namespace

