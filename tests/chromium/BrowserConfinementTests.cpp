// What the panel's browser may do on the machine: who it runs as, with its sandbox, what it sees
// of the host's environment, and that the folders of killed hosts do not pile up.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "host/frame/viewers/chromium/KORChromiumBrowser.h"
#include "host/frame/viewers/chromium/KORChromiumDynamicUser.h"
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

// A host running as root runs its browser as a user id of its own, of the range set aside.
bool IsOwnBrowserUid(long uid) {
  return uid >= static_cast<long>(KORChromiumDynamicUser::kFirst) &&
         uid < static_cast<long>(KORChromiumDynamicUser::kFirst) + static_cast<long>(KORChromiumDynamicUser::kCount) &&
         ::getpwuid(static_cast<uid_t>(uid)) == nullptr && ::getgrgid(static_cast<gid_t>(uid)) == nullptr;
}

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
  StartAndShowThePage();
  const std::vector<ProcessView> processes = Processes();
  ASSERT_GE(processes.size(), 2u);
  ASSERT_FALSE(processes[0].uids.empty());
  // An ordinary user's browser is that user's, as it always was; root's has a user of its own.
  const long browserUid = ::geteuid() == 0 ? processes[0].uids[0] : static_cast<long>(::geteuid());
  if (::geteuid() == 0) {
    EXPECT_TRUE(IsOwnBrowserUid(browserUid)) << browserUid;
  }
  std::size_t renderers = 0, gpuProcesses = 0;
  for (const ProcessView& p : processes) {
    SCOPED_TRACE(testing::PrintToString(p.arguments));
    EXPECT_EQ(p.uids, std::vector<long>(4, browserUid));
    EXPECT_EQ(p.gids, std::vector<long>(4, ::geteuid() == 0 ? browserUid : static_cast<long>(::getegid())));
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
  EXPECT_EQ(profile.st_uid, static_cast<uid_t>(browserUid));
  EXPECT_EQ(profile.st_mode & 0777, 0700u);
  EXPECT_EQ(folder.st_uid, ::geteuid());
  EXPECT_TRUE(Journaled(::geteuid() == 0 ? "as uid " + std::to_string(browserUid) + ", a user of its own, with its sandbox"
                                         : "with its sandbox"));
}

// The browser makes a socket in its profile, and a socket's path has at most 107 bytes: a
// temporary folder of up to 34 characters holds the browser's folder, a longer one gives way to
// a folder of the host's own in /tmp.
TEST_F(BrowserConfinementTest, ALongTemporaryFolderGivesWayToTmp) {
  TempDir dir;
  ::chmod(dir.str().c_str(), 0755);  // the browser's user passes through it
  ASSERT_LT(dir.str().size() + 1, 34u);
  for (const std::size_t length : {34u, 35u, 120u}) {
    SCOPED_TRACE(length);
    const std::string base = dir.str() + "/" + std::string(length - dir.str().size() - 1, 'x');
    ASSERT_TRUE(std::filesystem::create_directory(base));
    ::chmod(base.c_str(), 0755);
    ScopedEnv tmp("TMPDIR", base);
    StartAndShowThePage();
    const std::string expected = length <= 34 ? base + "/kor-chromium-" : "/tmp/kor-chromium-";
    EXPECT_EQ(_Browser.ProfileDirectory().rfind(expected, 0), 0u) << _Browser.ProfileDirectory();
    Close();
  }
}

// What a process of another user could do to the running browser: each a bit of the probe's exit
// status, 0 when it could do none of them.
enum ProbeReach : int { kAttach = 1, kMemory = 2, kEnvironment = 4, kProfileList = 8, kProfileRead = 16, kProfileWrite = 32 };

// Runs the probe as `uid`/`gid` (no other group) against the browser `pid` and its profile.
int Probe(uid_t uid, gid_t gid, pid_t pid, const std::string& profile) {
  const std::string proc = "/proc/" + std::to_string(pid);
  const std::string mem = proc + "/mem", environ = proc + "/environ";
  const std::string preferences = profile + "/Default/Preferences", planted = profile + "/planted-" + std::to_string(uid);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(127);
    int reached = 0;
    if (::ptrace(PTRACE_SEIZE, pid, nullptr, nullptr) == 0) {
      reached |= kAttach;
      ::ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
    }
    if (const int fd = ::open(mem.c_str(), O_RDONLY); fd >= 0) reached |= kMemory;
    char byte = 0;
    if (const int fd = ::open(environ.c_str(), O_RDONLY); fd >= 0 && ::read(fd, &byte, 1) == 1) reached |= kEnvironment;
    if (DIR* listing = ::opendir(profile.c_str())) reached |= kProfileList, ::closedir(listing);
    if (const int fd = ::open(preferences.c_str(), O_RDONLY); fd >= 0 && ::read(fd, &byte, 1) == 1) reached |= kProfileRead;
    if (const int fd = ::open(planted.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600); fd >= 0) reached |= kProfileWrite;
    ::_exit(reached);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}

// Many daemons run as nobody; any unprivileged user may run a process. Neither may come near
// the browser of a host running as root: attach to it, read its memory or environment (the
// session cookie is in both), or list, read or write its profile. Its own user could: the probe
// reaches what it looks for.
TEST_F(BrowserConfinementTest, NoOtherUserReachesTheBrowserOrItsProfile) {
  if (::geteuid() != 0) GTEST_SKIP() << "only a host running as root switches the browser's user";
  StartAndShowThePage();
  const pid_t browser = _Browser.ProcessId();
  const std::string profile = _Browser.ProfileDirectory() + "/profile";
  const ProcessView view = ViewProcess(browser);
  ASSERT_FALSE(view.uids.empty());
  const auto own = static_cast<uid_t>(view.uids[0]);
  EXPECT_EQ(Probe(own, own, browser, profile) & (kEnvironment | kProfileList | kProfileRead | kProfileWrite),
            kEnvironment | kProfileList | kProfileRead | kProfileWrite)
      << "the probe cannot see what the browser's own user sees";
  struct Other {
    const char* who;
    uid_t uid;
  };
  for (const Other& other : {Other{"nobody, the user the browser ran as before", NobodyUid()}, Other{"another user", 4711}}) {
    SCOPED_TRACE(other.who);
    ASSERT_NE(other.uid, static_cast<uid_t>(-1));
    EXPECT_EQ(Probe(other.uid, other.uid, browser, profile), 0);
  }
}

// The id is taken only where no process, account, delegated range or other host has it.
TEST(BrowserDynamicUser, TakesAnIdNoOneElseHas) {
  if (::geteuid() != 0) GTEST_SKIP() << "a process of another id is started by root only";
  constexpr uid_t kFirst = KORChromiumDynamicUser::kFirst + 4000;  // a stretch of the range of its own
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t user = ::fork();
  if (user == 0) {
    // A process that runs with the first id of the stretch (its group only).
    if (::setgroups(0, nullptr) != 0 || ::setgid(kFirst) != 0 || ::setuid(kFirst) != 0) ::_exit(1);
    ::close(ready[0]);
    ::close(ready[1]);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char done = 0;
  ASSERT_EQ(::read(ready[0], &done, 1), 0);
  ::close(ready[0]);
  const ProcessView running = ViewProcess(user);
  ASSERT_FALSE(running.uids.empty());
  ASSERT_EQ(running.uids[0], static_cast<long>(kFirst)) << "the process did not take its id";
  std::string error;
  KORChromiumDynamicUser second, none;
  auto third = std::make_unique<KORChromiumDynamicUser>();
  EXPECT_TRUE(second.Take(error, kFirst, 3)) << error;
  EXPECT_TRUE(third->Take(error, kFirst, 3)) << error;
  EXPECT_EQ((std::set<uid_t>{second.Id(), third->Id()}), (std::set<uid_t>{kFirst + 1, kFirst + 2}))
      << "the id a process runs with, or another host holds, is not taken";
  EXPECT_FALSE(none.Take(error, kFirst, 3));
  EXPECT_EQ(error, "every user id of the range " + std::to_string(kFirst) + "-" + std::to_string(kFirst + 2) +
                       " set aside for the browser is taken (by processes, accounts, other hosts' browsers or ranges "
                       "delegated in /etc/subuid and /etc/subgid)");
  // Let go, an id is free again; one an account owns never is.
  third.reset();
  EXPECT_TRUE(none.Take(error, kFirst, 3)) << error;
  KORChromiumDynamicUser account;
  EXPECT_FALSE(account.Take(error, NobodyUid(), 1));
  ::kill(user, SIGKILL);
  ::waitpid(user, nullptr, 0);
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
              "unprivileged user in KOR_BROWSER_USER (or leave it unset for a user id of the browser's own), run "
              "korhost as an ordinary user" + orAllow);
    EXPECT_TRUE(_Browser.ProfileDirectory().empty());
  }
  {
    ScopedEnv user("KOR_BROWSER_USER", "root");
    std::string error;
    EXPECT_FALSE(Start(error));
    EXPECT_NE(error.find("the user \"root\" that KOR_BROWSER_USER names is root"), std::string::npos) << error;
  }
  {
    // A window too runs as a user of its own, with its sandbox.
    KORChromiumIdentity window;
    std::string error;
    ASSERT_TRUE(KORChromiumIdentity::Choose(0, window, error)) << error;
    EXPECT_TRUE(window.switchUser);
    EXPECT_FALSE(window.noSandbox);
    EXPECT_TRUE(window.ownUser);
    EXPECT_TRUE(IsOwnBrowserUid(window.uid)) << window.uid;
    EXPECT_EQ(window.gid, window.uid);
  }
  {
    // An account named for it is taken as it is.
    ScopedEnv user("KOR_BROWSER_USER", "nobody");
    KORChromiumIdentity named;
    std::string error;
    ASSERT_TRUE(KORChromiumIdentity::Choose(0, named, error)) << error;
    EXPECT_EQ(named.uid, NobodyUid());
    EXPECT_FALSE(named.ownUser);
    EXPECT_EQ(named.RunsAs(), "as user nobody with its sandbox");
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
