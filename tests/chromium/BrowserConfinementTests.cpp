// What the panel's browser may do on the machine: who it runs as, with its sandbox, what it sees
// of the host's environment, and that the folders of killed hosts do not pile up.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "host/frame/viewers/chromium/KORChromiumBrowser.h"
#include "host/frame/viewers/chromium/KORChromiumIdentity.h"
#include "tests/chromium/BrowserProcesses.h"
#include "tests/support/EventLoopPump.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestServers.h"

namespace {

uid_t NobodyUid() {
  const passwd* nobody = ::getpwnam("nobody");
  return nobody ? nobody->pw_uid : static_cast<uid_t>(-1);
}

// The user the browser must run as: the host's own, or nobody when the host is root.
uid_t ExpectedBrowserUid() { return ::geteuid() == 0 ? NobodyUid() : ::geteuid(); }

bool Has(const std::vector<std::string>& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

// Whether the command line holds the word; a helper process rewrites its own into one text.
bool Says(const ProcessView& p, const std::string& word) {
  for (const std::string& argument : p.arguments) {
    std::istringstream words(argument);
    for (std::string w; words >> w;)
      if (w == word) return true;
  }
  return false;
}

class BrowserConfinementTest : public testing::Test {
 protected:
  void SetUp() override {
    PumpEventLoopOnce();
    _Page.server().Get("/page", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<!doctype html><p>share page</p><script>korHostNotify('Loaded=1')</script>", "text/html");
    });
    _Page.Start();
  }
  void TearDown() override { Close(); }

  bool Start(std::string& error) {
    return _Browser.Start(
        {}, [this](const KORChromiumBrowser::Event& e) { _Events.push_back(e); },
        [this](const std::string& line) { _Journal.push_back(line); }, error);
  }
  // Starts the browser and waits for the page to speak: the page really runs.
  void StartAndShowThePage() {
    std::string error;
    ASSERT_TRUE(Start(error)) << error;
    ASSERT_TRUE(_Browser.Navigate(_Page.Url("/page")));
    ASSERT_TRUE(PumpEventLoopUntil([&] { return !_Events.empty(); }, std::chrono::seconds(20)));
    ASSERT_EQ(_Events[0].bytes, "Loaded=1");
  }
  void Close() {
    const pid_t pid = _Browser.ProcessId();
    const std::string folder = _Browser.ProfileDirectory();
    _Browser.Close();
    if (pid <= 0) return;
    EXPECT_TRUE(PumpEventLoopUntil([&] { return BrowserProcessesLeft(pid, folder).empty(); }, std::chrono::seconds(10)));
  }
  std::vector<ProcessView> Processes() {
    std::vector<ProcessView> views;
    for (pid_t pid : BrowserProcessesLeft(_Browser.ProcessId(), _Browser.ProfileDirectory()))
      views.push_back(ViewProcess(pid));
    return views;
  }
  bool Journaled(const std::string& part) const {
    return std::any_of(_Journal.begin(), _Journal.end(), [&](const auto& l) { return l.find(part) != std::string::npos; });
  }

  LoopbackHttpServer _Page{"127.0.0.1"};
  KORChromiumBrowser _Browser;
  std::vector<KORChromiumBrowser::Event> _Events;
  std::vector<std::string> _Journal;
};

TEST_F(BrowserConfinementTest, TheBrowserRunsWithItsSandboxAndNeverAsRoot) {
  ASSERT_NE(ExpectedBrowserUid(), static_cast<uid_t>(-1)) << "no user nobody on this machine";
  StartAndShowThePage();
  const std::vector<ProcessView> processes = Processes();
  ASSERT_GE(processes.size(), 2u);
  std::size_t renderers = 0, gpuProcesses = 0;
  for (const ProcessView& p : processes) {
    SCOPED_TRACE(testing::PrintToString(p.arguments));
    EXPECT_EQ(p.uids, std::vector<long>(4, ExpectedBrowserUid()));
    EXPECT_FALSE(Says(p, "--no-sandbox"));
    // A sandboxed renderer runs under a seccomp filter; one without its sandbox does not. So does
    // the GPU process of a hidden page, which the software rasterizer would take out of its sandbox.
    const bool renderer = Says(p, "--type=renderer"), gpu = Says(p, "--type=gpu-process");
    renderers += renderer;
    gpuProcesses += gpu;
    if (renderer || gpu) {
      EXPECT_EQ(p.seccomp, 2);
    }
  }
  EXPECT_GE(renderers, 1u);
  EXPECT_EQ(gpuProcesses, 1u);
  // The profile belongs to the browser's user, the folder around it to the host's.
  struct stat profile {}, folder {};
  ASSERT_EQ(::stat((_Browser.ProfileDirectory() + "/profile").c_str(), &profile), 0);
  ASSERT_EQ(::stat(_Browser.ProfileDirectory().c_str(), &folder), 0);
  EXPECT_EQ(profile.st_uid, ExpectedBrowserUid());
  EXPECT_EQ(profile.st_mode & 0777, 0700u);
  EXPECT_EQ(folder.st_uid, ::geteuid());
  EXPECT_TRUE(Journaled(::geteuid() == 0 ? "as user nobody with its sandbox" : "with its sandbox"));
}

TEST_F(BrowserConfinementTest, AsRootTheSettingsDecideAndTheRefusalsSayWhatToChange) {
  if (::geteuid() != 0) GTEST_SKIP() << "only a host running as root switches the browser's user";
  // The host's temporary folder may be one that nobody cannot reach: the profile goes elsewhere.
  TempDir privateTmp;
  ::chmod(privateTmp.str().c_str(), 0700);
  {
    ScopedEnv tmp("TMPDIR", privateTmp.str());
    StartAndShowThePage();
    EXPECT_EQ(_Browser.ProfileDirectory().rfind("/tmp/kor-chromium-", 0), 0u) << _Browser.ProfileDirectory();
    Close();
  }
  const std::string orAllow =
      ", or set KOR_BROWSER_ALLOW_ROOT_WITHOUT_SANDBOX=1 to run the browser as root without its sandbox (a hostile "
      "page could then take over the machine)";
  {
    ScopedEnv user("KOR_BROWSER_USER", "no-such-user-here");
    std::string error;
    EXPECT_FALSE(Start(error));
    EXPECT_EQ(error,
              "the browser does not run as root and there is no user \"no-such-user-here\" to run it as: name an "
              "unprivileged user in KOR_BROWSER_USER (default nobody), run korhost as an ordinary user" + orAllow);
    EXPECT_TRUE(_Browser.ProfileDirectory().empty());
  }
  {
    ScopedEnv user("KOR_BROWSER_USER", "root");
    std::string error;
    EXPECT_FALSE(Start(error));
    EXPECT_NE(error.find("the user \"root\" that KOR_BROWSER_USER names is root"), std::string::npos) << error;
  }
  {
    // A window too runs as the unprivileged user, with its sandbox.
    KORChromiumIdentity window;
    std::string error;
    ASSERT_TRUE(KORChromiumIdentity::Choose(0, window, error)) << error;
    EXPECT_TRUE(window.switchUser);
    EXPECT_FALSE(window.noSandbox);
    EXPECT_NE(window.uid, 0u);
  }
  {
    // The person's explicit choice, at the cost its name says.
    ScopedEnv user("KOR_BROWSER_USER", "no-such-user-here");
    ScopedEnv allow("KOR_BROWSER_ALLOW_ROOT_WITHOUT_SANDBOX", "1");
    StartAndShowThePage();
    const std::vector<ProcessView> processes = Processes();
    ASSERT_FALSE(processes.empty());
    EXPECT_EQ(processes[0].uids, std::vector<long>(4, 0));
    EXPECT_TRUE(Says(processes[0], "--no-sandbox"));
    EXPECT_TRUE(Journaled("as root without its sandbox"));
  }
}

TEST_F(BrowserConfinementTest, TheBrowserSeesNoneOfTheHostsEnvironmentButWhatItNeeds) {
  ScopedEnv password("KOR_LOGON_PASSWORD", "pw-that-stays-in-the-host");
  ScopedEnv user("KOR_LOGON_USER", "demo");
  ScopedEnv other("KOR_SOME_HOST_SETTING", "host-only");
  ScopedEnv locale("LC_ALL", "C.UTF-8");
  StartAndShowThePage();
  std::set<std::string> hostEntries;
  for (char** entry = environ; *entry; ++entry) hostEntries.insert(*entry);
  const std::set<std::string> needed = {"PATH", "LANG", "LANGUAGE", "TZ", "HOME", "TMPDIR", "http_proxy", "https_proxy",
                                        "no_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "NO_PROXY", "ALL_PROXY"};
  const std::string profile = _Browser.ProfileDirectory() + "/profile";
  // The browser process itself: its helpers start from what it has (and a renderer from less).
  const ProcessView browser = ViewProcess(_Browser.ProcessId());
  ASSERT_FALSE(browser.environment.empty());
  for (const std::string& entry : browser.environment) {
    const std::string name = entry.substr(0, entry.find('='));
    EXPECT_EQ(entry.find("pw-that-stays-in-the-host"), std::string::npos);
    // What the host has reaches the browser only when the browser needs it; the launcher's own
    // variables (its folder, its flags) are not the host's.
    if (hostEntries.count(entry)) {
      EXPECT_TRUE(needed.count(name) || name.rfind("LC_", 0) == 0) << entry;
    }
  }
  EXPECT_TRUE(Has(browser.environment, "HOME=" + profile));
  EXPECT_TRUE(Has(browser.environment, "TMPDIR=" + profile));
  EXPECT_TRUE(Has(browser.environment, "LC_ALL=C.UTF-8"));
  for (const ProcessView& p : Processes())
    for (const std::string& entry : p.environment) EXPECT_EQ(entry.find("pw-that-stays-in-the-host"), std::string::npos);
}

// The start time of a process as its stat gives it (field 22).
std::string StartTimeOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(stat.substr(stat.rfind(')') + 1));
  std::string field;
  for (int i = 0; i < 20; ++i) fields >> field;
  return field;
}

TEST_F(BrowserConfinementTest, FoldersOfHostsThatWereKilledAreRemovedAtTheNextStart) {
  TempDir base;
  ::chmod(base.str().c_str(), 0755);  // the browser's user passes through it
  ScopedEnv tmp("TMPDIR", base.str());
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ASSERT_GT(ended, 0);
  ::waitpid(ended, nullptr, 0);
  auto folder = [&](const std::string& name, const std::string& note) {
    std::filesystem::create_directories(base.path() / name / "profile");
    base.write(name + "/profile/Cookies", "cookie database");
    if (!note.empty()) base.write(name + "/owner", note);
    return base.path() / name;
  };
  const auto killed = folder("kor-chromium-killed1", std::to_string(ended) + " " + StartTimeOf(::getpid()) + "\n");
  // A later process with the id of the one that made the folder is not its owner.
  const auto reused = folder("kor-chromium-reused1", std::to_string(::getpid()) + " 1\n");
  const auto alive = folder("kor-chromium-alive01", std::to_string(::getpid()) + " " + StartTimeOf(::getpid()) + "\n");
  const auto noNote = folder("kor-chromium-nonote1", "");
  const auto otherName = folder("other-killed", std::to_string(ended) + " 1\n");
  std::filesystem::path otherUser;
  if (::geteuid() == 0) {
    otherUser = folder("kor-chromium-nobody1", std::to_string(ended) + " 1\n");
    ASSERT_EQ(::chown(otherUser.c_str(), NobodyUid(), NobodyUid()), 0);
    ASSERT_EQ(::chown((otherUser / "owner").c_str(), NobodyUid(), NobodyUid()), 0);
  }
  StartAndShowThePage();
  EXPECT_FALSE(std::filesystem::exists(killed));
  EXPECT_FALSE(std::filesystem::exists(reused));
  for (const auto& kept : {alive, noNote, otherName, otherUser})
    if (!kept.empty()) {
      EXPECT_TRUE(std::filesystem::exists(kept / "profile" / "Cookies")) << kept;
    }
  EXPECT_EQ(std::filesystem::path(_Browser.ProfileDirectory()).parent_path(), base.path());
}

}  // namespace
