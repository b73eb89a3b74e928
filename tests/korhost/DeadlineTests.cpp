// korhost's --timeout and Ctrl-C: the deadline bounds the waiting whatever the page or the server
// does, a share the server answered with an item stands, and a share that is stopped says what
// was and was not sent.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "tests/chromium/BrowserProcesses.h"
#include "tests/korhost/KorhostFixture.h"
#include "tests/support/BoundedWait.h"
#include "tests/support/TestServers.h"

using testing::HasSubstr;

namespace {

using Clock = std::chrono::steady_clock;

const std::string kBicycle = std::string(LUM_SOURCE_DIR) + "/resources/products/bicycle.json";
constexpr const char* kUpload = "/api/media/addmedia/include_documents/true";
// Long enough for a browser that starts slowly on a loaded machine to show the page: 10 s, more
// under load (taken once, so every test of a run gives korhost the same).
int Timeout() {
  static const int seconds =
      static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(ForLoad(std::chrono::seconds(10))).count());
  return seconds;
}

// A share page of the test's own, shown through QOLO_INTERNAL_SHARE_URL: the lists korhost
// plays, a Share button when `onShare` is given, and `script` run at load. notify() sends a
// notification as the real page encodes it.
std::string PageHtml(const std::string& community, const std::string& onShare, const std::string& script) {
  return "<!doctype html><html><body>"
         "<select id='platform-instance'><option value='" + community + "'>here</option></select>"
         "<select id='community'><option value='1001'>1001</option></select>"
         "<select id='content-type'><option value='3d_model'>3d_model</option></select>" +
         (onShare.empty() ? std::string() : "<button id='share'>Share</button>") +
         "<script>"
         "function notify(name, payload) { window.korHostNotify(name + '=' + JSON.stringify(payload).replace("
         "/[%:\\/\\[\\],<>^\\\\{}|\" ]/g, c => '%' + c.charCodeAt(0).toString(16).toUpperCase().padStart(2, '0'))); }"
         "function uploadDone() {}" +
         (onShare.empty() ? std::string() : "document.getElementById('share').onclick = () => { " + onShare + " };") +
         script + "</script></body></html>";
}

class KorhostDeadlineTest : public KorhostTest {
 public:
  void TearDown() override {
    _Pages.reset();
    KorhostTest::TearDown();
  }
  // Serves the page at /share and answers its address.
  std::string ServePage(const std::string& html) {
    _Pages.emplace();
    _Pages->server().Get("/share", [html](const httplib::Request&, httplib::Response& res) {
      res.set_content(html, "text/html");
    });
    _Pages->Start();
    return _Pages->Url("/share");
  }
  struct Timed {
    KorhostRun run;
    // From the share's start (its command started) to korhost's end; unset when it never started.
    std::optional<double> seconds;
    // The journal with the second each line came at, for a run that took too long.
    std::string timeline;
  };
  // A share with -v, timed from its command's start, so korhost's own start-up is not counted.
  Timed TimedShare(std::vector<std::string> arguments, KorhostEnv changes = {}) {
    changes.emplace("KORTemp", dir().str());
    std::optional<Clock::time_point> started;
    arguments.push_back("-v");
    Timed timed;
    const auto begin = Clock::now();
    size_t seen = 0;
    std::string lastLine;
    timed.run = Run(arguments, changes, [&](const std::string& err, int) {
      if (!started && err.find("share command started") != std::string::npos) started = Clock::now();
      for (size_t end = err.find('\n', seen); end != std::string::npos; end = err.find('\n', seen)) {
        char at[16];
        std::snprintf(at, sizeof at, "%6.2f ", std::chrono::duration<double>(Clock::now() - begin).count());
        const std::string line = err.substr(seen, std::min<size_t>(end - seen, 200));
        // A flood's notifications are one line each; the timeline keeps the first of a row.
        if (line != lastLine) timed.timeline += at + line + "\n";
        lastLine = line;
        seen = end + 1;
      }
    });
    if (started) timed.seconds = std::chrono::duration<double>(Clock::now() - *started).count();
    return timed;
  }

 private:
  std::optional<LoopbackHttpServer> _Pages;
};

TEST_F(KorhostDeadlineTest, TheDeadlineHoldsWhateverThePageOrTheServerDoes) {
  struct Case {
    const char* name;
    std::function<KorhostEnv()> arrange;
    std::string sentence;
  };
  const std::string community = server().communityUrl();
  const std::vector<Case> cases = {
      {"a page whose StartUpload is refused and that has no Cancel",
       [&] {
         return KorhostEnv{{"QOLO_INTERNAL_SHARE_URL",
                            ServePage(PageHtml(community,
                                               "notify('StartUpload', {platform_instance: 'http://127.0.0.9:1/', "
                                               "community_id: '1001', content_type: '3d_model'})",
                                               ""))}};
       },
       "the share did not end within --timeout (" + std::to_string(Timeout()) + " s)"},
      {"a page that floods the host with notifications",
       [&] {
         return KorhostEnv{{"QOLO_INTERNAL_SHARE_URL",
                            ServePage(PageHtml(community, "",
                                               "const noise = 'x'.repeat(1000); setInterval(() => { for (let i = 0; "
                                               "i < 2000; ++i) window.korHostNotify('Noise=' + noise); }, 0);"))}};
       },
       "the share did not end within --timeout (" + std::to_string(Timeout()) + " s)"},
      {"a server that never ends its answer to the upload",
       [&] {
         devserver::Fault stalled;
         stalled.stallBody = true;
         server().setFault(kUpload, stalled);
         return KorhostEnv{};
       },
       "the share did not end within --timeout (" + std::to_string(Timeout()) + " s); the whole file had been sent when its answer was "
       "lost, so the item may have been created: look at " + community + "media before you send it again"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Timed timed =
        TimedShare({"share", kBicycle, "--select", "City bicycle", "--timeout", std::to_string(Timeout()) + "s"}, c.arrange());
    server().clearFaults();
    EXPECT_EQ(timed.run.exitStatus, 1) << timed.run.err.substr(0, 4000);
    EXPECT_THAT(timed.run.err, HasSubstr("korhost: error: " + c.sentence));
    ASSERT_TRUE(timed.seconds.has_value()) << timed.run.err.substr(0, 4000);
    // A second for the page and the command to end after the deadline, and room for a loaded
    // machine (4 s on a deadline of 10 s); the faults held korhost 10 s to 50 s past a deadline before.
    EXPECT_LT(*timed.seconds, 1.4 * Timeout()) << "korhost ran on past its deadline:\n" << timed.timeline;
  }
}

TEST_F(KorhostDeadlineTest, APageThatMovesOnEveryChoiceEndsTheShareAtOnce) {
  // Each choice of the other server takes Share away and loads the page again: korhost plays each
  // new document, a few times, then says so, long before the deadline.
  const std::string page = ServePage(PageHtml(
      server().communityUrl(), "document.title = 'shared'",
      "const list = document.getElementById('platform-instance'); list.add(new Option('there', 'http://127.0.0.9:1/'));"
      "list.onchange = () => { document.getElementById('share').disabled = true; location.reload(); };"));
  const Timed timed = TimedShare({"share", kBicycle, "--select", "City bicycle", "--platform-instance", "http://127.0.0.9:1/",
                                  "--timeout", std::to_string(10 * Timeout())},
                                 {{"QOLO_INTERNAL_SHARE_URL", page}});
  EXPECT_EQ(timed.run.exitStatus, 1) << timed.run.err.substr(0, 4000);
  EXPECT_THAT(timed.run.err, HasSubstr("korhost: error: the share page went to another page each time korhost chose the "
                                       "platform instance http://127.0.0.9:1/ in it (4 times), so nothing was shared; "
                                       "korhost --show lets you use it yourself\n"));
  size_t played = 0;
  for (size_t at = timed.run.err.find("share page ready at"); at != std::string::npos;
       at = timed.run.err.find("share page ready at", at + 1))
    ++played;
  EXPECT_EQ(played, 4u) << timed.timeline;
  EXPECT_TRUE(server().media().empty());
}

TEST_F(KorhostDeadlineTest, AShareTheServerAnsweredWithAnItemStandsPastTheDeadline) {
  // The page takes the item and never says "ContentCreated": the command outlives the deadline.
  const std::string page = ServePage(PageHtml(
      server().communityUrl(),
      "notify('StartUpload', {platform_instance: '" + server().communityUrl() + "', community_id: '1001', "
      "content_type: '3d_model'})",
      ""));
  const Timed timed = TimedShare({"share", kBicycle, "--select", "City bicycle", "--timeout", std::to_string(Timeout()), "--json"},
                                 {{"QOLO_INTERNAL_SHARE_URL", page}});
  const auto media = server().media();
  ASSERT_EQ(media.size(), 1u) << timed.run.err.substr(0, 4000);
  EXPECT_EQ(timed.run.exitStatus, 0) << timed.run.err.substr(0, 4000);
  EXPECT_THAT(timed.run.err, HasSubstr("ran out after the server had created media " + media[0].id + ": it stands"));
  // One result, the item's: a script that retries on failure makes no duplicate.
  const auto object = nlohmann::json::parse(timed.run.out, nullptr, false);
  ASSERT_TRUE(object.is_object()) << timed.run.out;
  EXPECT_EQ(object["media_id"], media[0].id);
  EXPECT_FALSE(object.contains("error"));
}

TEST_F(KorhostDeadlineTest, TheNamingEditOfPublishIsWithinTheShareDeadlineToo) {
  devserver::Fault held;  // the edit that names and publishes the item gets its answer far too late
  held.delayMs = 3000 * Timeout();
  server().setFault("/api/media/editmedia", held);
  // The client's own bound on a silent server is longer than the deadline, which alone ends the edit.
  const Timed timed = TimedShare({"share", kBicycle, "--select", "City bicycle", "--title", "T", "--description", "D",
                                  "--publish", "--timeout", std::to_string(Timeout()), "--json"},
                                 {{"KOR_HTTP_LOW_SPEED_TIME", std::to_string(10 * Timeout())}});
  server().clearFaults();
  const auto media = server().media();
  ASSERT_EQ(media.size(), 1u) << timed.run.err.substr(0, 4000);
  EXPECT_EQ(timed.run.exitStatus, 1);
  EXPECT_THAT(timed.run.err, HasSubstr("korhost: error: media " + media[0].id + " was created at " + server().communityUrl() +
                                       "media/" + media[0].id + " but is not named nor published: the time of --timeout (" +
                                       std::to_string(Timeout()) + " s) ran out before its edit was done; korhost edit " +
                                       media[0].id + " names and publishes it"));
  ASSERT_TRUE(timed.seconds.has_value());
  EXPECT_LT(*timed.seconds, 1.4 * Timeout()) << "the edit held korhost past its deadline:\n" << timed.timeline;
  // One result, the item's, with why it is not published.
  const auto object = nlohmann::json::parse(timed.run.out, nullptr, false);
  ASSERT_TRUE(object.is_object()) << timed.run.out;
  EXPECT_EQ(object["media_id"], media[0].id);
  EXPECT_EQ(object["published"], false);
  EXPECT_EQ(object["exit_status"], 1);
}

TEST_F(KorhostDeadlineTest, AnAnswerLostAfterTheWholeFileSaysTheItemMayExist) {
  devserver::Fault stalled;
  stalled.stallBody = true;
  server().setFault(kUpload, stalled);
  const KorhostEnv quickStall = {{"KOR_HTTP_LOW_SPEED_TIME", std::string("1")}, {"KORTemp", dir().str()}};
  const std::string mayExist = "the whole file had been sent when its answer was lost, so the item may have "
                               "been created: look at " + server().communityUrl() + "media before you send it again";

  const std::string file = dir().write("bracket.kvmd", std::string(200000, 'k'));
  const KorhostRun upload = Run({"upload", file, "--community", "1001"}, quickStall);
  EXPECT_EQ(upload.exitStatus, 1) << upload.err;
  EXPECT_THAT(upload.err, HasSubstr("korhost: error: the upload got no answer ("));
  EXPECT_THAT(upload.err, HasSubstr(mayExist));
  EXPECT_THAT(upload.err, testing::Not(HasSubstr("created nothing")));

  const KorhostRun share = Run({"share", kBicycle, "--select", "City bicycle"}, quickStall);
  EXPECT_EQ(share.exitStatus, 1) << share.err;
  EXPECT_THAT(share.err, HasSubstr(mayExist));
}

// A product of one part named Block, with that mesh.
std::string WriteProduct(const TempDir& dir, const std::string& name, const std::string& mesh) {
  return dir.write(name, R"({
    "provider": { "name": "PLM1", "publishSupported": true, "accessRights": ["READ", "EXPORT"] },
    "types": [ { "name": "Part", "base": "NRXReference" } ],
    "references": [ { "id": "prt-block", "type": "Part", "name": "Block", "mesh": )" + mesh + "} ]}");
}

TEST_F(KorhostDeadlineTest, CtrlCAtEveryMomentOfAShareStopsItAndSaysWhatWasSent) {
  // About two million triangles: seconds to simplify and an export of 62 MB unsimplified, so Ctrl-C
  // finds each step under way; a mesh of 900,000 positions written out takes seconds to read. The
  // upload is held unread, and 62 MB is far more than the sockets' buffers take in (a few MB on
  // loopback), so the file is still on its way however late the Ctrl-C comes.
  const std::string large = WriteProduct(dir(), "large.json", R"({"shape": "box", "size": [1, 1, 1], "divisions": 400})");
  std::string positions = "0, 0, 0, 1, 0, 0, 0, 1, 0";
  for (int i = 0; i < 900000; ++i) positions += ", 0.5, 1.25, 2.125";
  const std::string spelled = WriteProduct(dir(), "spelled.json", R"({"positions": [)" + positions + R"(], "triangles": [0, 1, 2]})");
  // Nothing of the run may stay behind: its export folder, the browser's profile (both in TMPDIR,
  // which the browser's user may pass through), a browser process.
  const std::string tmp = dir().str() + "/tmp";
  std::filesystem::create_directory(tmp);
  std::filesystem::permissions(dir().path(), std::filesystem::perms(0755));
  std::filesystem::permissions(tmp, std::filesystem::perms(0755));
  const std::string nothingSent = "no file was sent, so the server created nothing";
  struct Moment {
    const char* name;
    const std::string& product;
    std::string after;  // the journal line (-v) after which Ctrl-C is pressed
    std::string sentence;
    std::function<KorhostEnv()> arrange;
  };
  const KorhostEnv noRatioStep = {{"PUBLISH_TO_QOLO_COMPRESSION", std::string("0")}};
  const std::vector<Moment> moments = {
      {"reading the product file", spelled, "korhost: module LUMPublishCommon loaded", nothingSent, [] { return KorhostEnv{}; }},
      {"the export (its simplification)", large, "korhost: Share clicked", nothingSent, [] { return KorhostEnv{}; }},
      {"the sign-in", large, "korhost: request GET " + server().communityUrl() + "api/passport/login: 200", nothingSent,
       [&] {
         devserver::Fault held;  // the session token is held back
         held.delayMs = 60000;
         server().setFault("/api/index/tk", held);
         return noRatioStep;
       }},
      {"the upload", large, "korhost: upload ", "the file did not reach the server whole, so the server created nothing",
       [&] {
         devserver::Fault unread;  // the upload is held unread, so the file is still on its way
         unread.delayMs = 60000;
         server().setFault(kUpload, unread);
         return noRatioStep;
       }},
  };
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.name);
    KorhostEnv env = m.arrange();
    env.emplace("TMPDIR", tmp);
    env.emplace("KORTemp", std::nullopt);
    std::optional<Clock::time_point> pressed;
    const KorhostRun run = Run({"share", m.product, "--select", "Block", "-v"}, env, [&](const std::string& err, int pid) {
      if (!pressed && err.find(m.after) != std::string::npos) {
        pressed = Clock::now();
        kill(pid, SIGINT);
      }
    });
    server().clearFaults();
    ASSERT_TRUE(pressed.has_value()) << run.err.substr(0, 4000);
    const double seconds = std::chrono::duration<double>(Clock::now() - *pressed).count();
    std::printf("Ctrl-C during %s: korhost ended %.2f s after it\n", m.name, seconds);
    // Within a second, and room for a loaded machine (more as its load grows: korhost and its
    // browser end on processors that others use); the export alone held korhost 10 s before.
    EXPECT_LT(seconds, std::chrono::duration<double>(ForLoad(std::chrono::milliseconds(2500))).count())
        << run.err.substr(0, 4000);
    EXPECT_EQ(run.exitStatus, 130) << run.err.substr(0, 4000);
    EXPECT_THAT(run.err, testing::MatchesRegex(".*korhost: error: the share (of Block )?was cancelled \\(Ctrl-C\\)[^\n]*; " +
                                                   m.sentence + "\n.*"));
    EXPECT_THAT(run.err, testing::Not(HasSubstr("korhost: error: the flow ended with the notice")));
    EXPECT_TRUE(server().media().empty());
    EXPECT_EQ(run.out, "");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(tmp)) left.push_back(entry.path().filename().string());
    EXPECT_TRUE(left.empty()) << testing::PrintToString(left);
    EXPECT_TRUE(BrowserProcessesLeft(-1, tmp).empty());
  }
}

}  // namespace
