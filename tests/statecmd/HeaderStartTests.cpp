// Command headers: created once, started by a person's pick through the module and factory they
// name, and refused in words when either cannot be found.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <chrono>
#include <filesystem>
#include <functional>

#include <LUMPublishCommon/platform/KORAfrCommandHeaderArgs.h>
#include <LUMPublishCommon/platform/KORBoxingOfKORUnicodeString.h>
#include <LUMPublishCommon/platform/KORCommand.h>
#include <LUMPublishCommon/platform/KORCommandHeader.h>
#include <LUMPublishCommon/platform/KORFillDictionary.h>

#include "host/frame/window/KORFrmJournal.h"
#include "host/frame/KORFrmTestControls.h"
#include "host/frame/headers/KORFrmHeaders.h"
#include "host/frame/headers/KORModuleLoader.h"
#include "host/objectmodel/KORObjectDictionary.h"
#include "tests/support/BoundedWait.h"
#include "tests/support/EventLoopPump.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace {

// Exercises the way from a command header to a started command, and the conditions under which the
// module loader turns a file down. The HeaderStart tests create a header, start it through
// KORFrmHeaders and read the outcome from the journal and from counters the loaded module exports.
// The ModuleLoader tests work without headers: they lay out folders, point KOR_MODULE_PATH at
// them, call KORModuleLoader::Load and compare the result and its message. Headers are removed
// after each HeaderStart test, which lets the tests reuse an identifier such as TestHdr.
class HeaderStart : public testing::Test {
 protected:
  void SetUp() override { KORFrmTestControls::Reset(); }
  void TearDown() override {
    KORFrmHeaders::RemoveAll();
    PumpEventLoopOnce();
    KORFrmTestControls::Reset();
  }
  // The last argument, 1, creates the header available; passing 0 instead gives one whose
  // IsAvailable is false. The result is null for an empty identifier or one already in use.
  static KORCommandHeader* Header(const char* id, const char* module, const char* className,
                                  KORAfrCommandHeaderArgs* args = nullptr) {
    return CreateCmdHdrArgs(id, module, className, args, "Resource", "ResourceModule", 1);
  }
  static int ModuleFunction(const char* name) {
    const std::string path = std::string(TEST_MODULE_DIR) + "/libLUMTestHeaderModule.so";
    // RTLD_NOLOAD yields a handle only if the module is already in the process, so asking for a
    // counter can't load it and spoil the count. The negative results stay apart from real counts:
    // -100 means not loaded, -200 means no such function.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return -100;
    auto* function = reinterpret_cast<int (*)()>(dlsym(handle, name));
    const int value = function ? function() : -200;
    dlclose(handle);  // only the reference NOLOAD took
    return value;
  }
  static std::vector<KORFrmJournal::Entry> Entries(KORFrmJournal::Kind kind) {
    std::vector<KORFrmJournal::Entry> entries;
    for (const auto& e : KORFrmJournal::Entries())
      if (e.kind == kind) entries.push_back(e);
    return entries;
  }

  // The module is found in the second folder of the path.
  ScopedEnv _Path{"KOR_MODULE_PATH", std::string("/nonexistent-folder:") + TEST_MODULE_DIR};
};

TEST_F(HeaderStart, AHeaderIsCreatedOnceAndFoundByItsIdentifier) {
  EXPECT_EQ(KORCommandHeader::GetHeaderFromList("TestHdr", 0), nullptr);
  KORCommandHeader* header = Header("TestHdr", "LUMTestHeaderModule", "KORTestHeaderCmd");
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(KORCommandHeader::GetHeaderFromList("TestHdr", 0), header);
  // The second call differs in module and class, so the identifier alone decides; the first header
  // stays registered.
  EXPECT_EQ(Header("TestHdr", "Other", "Other"), nullptr) << "an identifier names one header";
  EXPECT_EQ(Header("", "LUMTestHeaderModule", "KORTestHeaderCmd"), nullptr);
  EXPECT_TRUE(header->IsAvailable());
  EXPECT_EQ(header->GetVisibility(), 1);
  EXPECT_EQ(header->GetAvailability(4), 0);
  header->SetAvailability(4, 1);
  EXPECT_EQ(header->GetAvailability(4), 1);
  EXPECT_EQ(CreateCmdHdrArgs("Greyed", "M", "C", nullptr, "R", "RM", 0)->IsAvailable(), false);
}

TEST_F(HeaderStart, StartingLoadsTheModuleOnceAndBuildsTheCommandWithTheHeaderArguments) {
  auto* initial = new KORAfrCommandHeaderArgs;
  initial->Set("CommunityID", KORBoxingOfKORUnicodeString::Box("Community id"), 0);
  KORCommandHeader* header = Header("TestHdr", "LUMTestHeaderModule", "KORTestHeaderCmd", initial);
  // The test gives up its own reference before the header is started, so the argument must reach
  // the command through what the header holds.
  initial->Release();
  ASSERT_NE(header, nullptr);
  // GetArgs gives access to the header's own arguments: a value set here is counted by the module
  // together with the one passed at creation, 1 + 1 = 2.
  KORAfrCommandHeaderArgs* args = header->GetArgs();
  args->Set("SelectionList", KORBoxingOfKORUnicodeString::Box("x"), 0);
  args->Release();

  // Two picks separate what happens once from what happens each time: the load counter stays at 1
  // while the journal gets 2 command entries.
  for (int pick = 1; pick <= 2; ++pick) {
    KORCommand* command = KORFrmHeaders::Start(header);
    ASSERT_NE(command, nullptr) << pick;
    EXPECT_EQ(command->GetName().Str(), "KORTestHeaderCmd");
    PumpEventLoopOnce();
  }
  EXPECT_TRUE(KORModuleLoader::IsLoaded("LUMTestHeaderModule"));
  EXPECT_EQ(ModuleFunction("LUMTestHeaderModuleLoads"), 1);
  EXPECT_EQ(ModuleFunction("LUMTestHeaderModuleArguments"), 2) << "the copied argument and the one set later";
  EXPECT_EQ(Entries(KORFrmJournal::Kind::Command).size(), 2u);
  EXPECT_TRUE(Entries(KORFrmJournal::Kind::Error).empty());
}

TEST_F(HeaderStart, OnlyAbsoluteFoldersOfTheModulePathAreSearched) {
  const std::string folder = TEST_MODULE_DIR;
  const std::string parent = folder.substr(0, folder.rfind('/'));
  // With a module folder /b/mods the value is "::relative/lib:mods:/b". Its entries are two empty
  // ones, "relative/lib", "mods" and "/b", and only "/b" is absolute, so the list has that single
  // folder.
  const ScopedEnv path("KOR_MODULE_PATH", "::relative/lib:" + folder.substr(folder.rfind('/') + 1) + ":" + parent);
  EXPECT_EQ(KORModuleLoader::ModulePath(), std::vector<std::string>{parent});
  const ScopedEnv unset("KOR_MODULE_PATH", std::nullopt);
  EXPECT_EQ(KORModuleLoader::ModulePath().size(), 1u) << "the host library's own folder";
}

TEST_F(HeaderStart, UnavailableOrHiddenHeadersStartNothing) {
  KORCommandHeader* header = Header("TestHdr", "LUMTestHeaderModule", "KORTestHeaderCmd");
  header->MakeUnavailable();
  EXPECT_EQ(KORFrmHeaders::Start(header), nullptr);
  // Availability is restored before the header is hidden, so the second refusal can come from
  // visibility alone.
  header->MakeAvailable();
  header->SetVisibility(0);
  EXPECT_EQ(KORFrmHeaders::Start(header), nullptr);
  EXPECT_TRUE(Entries(KORFrmJournal::Kind::Command).empty());
}

TEST_F(HeaderStart, AMissingModuleOrFactoryIsJournaledAndToldInANoticeNamingTheModule) {
  // Each row breaks the start at a different point: no module file, a module without the named
  // factory, a class name the module answers without a command, and a name containing a path.
  struct Case {
    const char* module;
    const char* className;
    const char* said;  // part of what the person is told
  } cases[] = {
      {"LUMNoSuchModule", "KORTestHeaderCmd", "libLUMNoSuchModule.so was not found in the module path"},
      {"LUMTestHeaderModule", "KORNoSuchCmd", "does not provide it"},
      {"LUMTestHeaderModule", "KORTestNoCommand", "does not provide it"},
      {"../LUMTestHeaderModule", "KORTestHeaderCmd", "is not a module name"},
  };
  // The four cases run with and without an application frame, 8 rounds in all. The error is
  // journaled in each round, while the dialog appears only when there is a frame to show it.
  for (const bool withFrame : {true, false}) {
    for (const Case& c : cases) {
      // Every round reuses "BrokenHdr", and creating it again while it is still registered would
      // give null. The counts below likewise need a journal without entries from the round before.
      KORFrmHeaders::RemoveAll();
      KORFrmTestControls::Reset();
      KORFrmTestControls::SetApplicationFramePresent(withFrame);
      KORCommandHeader* header = Header("BrokenHdr", c.module, c.className);
      EXPECT_EQ(KORFrmHeaders::Start(header), nullptr) << c.module << " " << c.className;
      const auto errors = Entries(KORFrmJournal::Kind::Error);
      ASSERT_EQ(errors.size(), 1u) << c.module << " " << c.className;
      EXPECT_EQ(errors[0].subject, "BrokenHdr");
      EXPECT_NE(errors[0].text.find(c.said), std::string::npos) << errors[0].text;
      EXPECT_NE(errors[0].text.find(std::string("module ") + c.module), std::string::npos) << errors[0].text;
      const auto dialogs = Entries(KORFrmJournal::Kind::Dialog);
      ASSERT_EQ(dialogs.size(), withFrame ? 1u : 0u);
      if (withFrame) {
        EXPECT_EQ(dialogs[0].title, "Command not available");
        EXPECT_EQ(dialogs[0].text, errors[0].text);
        // The mask compares this one bit, so other style bits may be set without failing the test.
        EXPECT_EQ(dialogs[0].style & 0x10000000u, 0x10000000u) << "an error notice";
      }
      PumpEventLoopOnce();
    }
  }
}

TEST_F(HeaderStart, TheDictionaryKeepsTheFirstFactoryOfAName) {
  auto first = []() -> KORCommand* { return nullptr; };
  auto second = []() -> KORCommand* { return new KORCommand(nullptr, "KORTestDictionaryCmd"); };
  EXPECT_EQ(KORFillDictionary("KORTestDictionaryName", first), S_OK);
  // S_FALSE is still a success code: registering a name again is no failure, but it leaves the
  // first function in place.
  EXPECT_EQ(KORFillDictionary("KORTestDictionaryName", second), S_FALSE);
  // The captureless lambda converts to a plain function pointer, so the entry is identified by
  // address and neither factory has to run.
  EXPECT_EQ(KORObjectDictionary::FindFactory("KORTestDictionaryName"), static_cast<KORFactoryFunction>(first));
  EXPECT_EQ(KORFillDictionary("", second), E_INVALIDARG);
  EXPECT_EQ(KORFillDictionary("KORTestNull", nullptr), E_INVALIDARG);
  const auto names = KORObjectDictionary::FactoryNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "KORTestDictionaryName"), names.end());
  KORObjectDictionary::RemoveFactory("KORTestDictionaryName");
  EXPECT_EQ(KORObjectDictionary::FindFactory("KORTestDictionaryName"), nullptr);
}



// A module that someone else could have replaced is never run: the loader refuses it, naming the
// path, as long as the file or its folder is writable by others or belongs to another user.
TEST(ModuleLoader, RefusesModulesThatOthersCouldHaveReplaced) {
  struct Case {
    const char* name;
    std::function<std::filesystem::path(const TempDir&)> place;  // answers the folder for the path
    // The '%' stands for the temporary root, known only at run time. With root /tmp/a, "its folder
    // '%/open'" becomes "its folder '/tmp/a/open'".
    const char* why;
  };
  // The copy gets the file name the loader derives from LUMTrustProbe. The path is returned so
  // that a case can change the file's mode or link to it.
  const auto copyInto = [](const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const auto file = folder / "libLUMTrustProbe.so";
    std::filesystem::copy_file(std::string(TEST_MODULE_DIR) + "/libLUMTestHeaderModule.so", file);
    return file;
  };
  const std::vector<Case> cases = {
      {"folder anyone can write",
       [&](const TempDir& d) {
         copyInto(d.path() / "open");
         std::filesystem::permissions(d.path() / "open", std::filesystem::perms::all);
         return d.path() / "open";
       },
       "its folder '%/open' can be written by other users"},
      {"folder the group can write",
       [&](const TempDir& d) {
         copyInto(d.path() / "group");
         // chmod is not subject to the umask, so the group's write bit is certain to be set.
         // Others get no write bit in 0775, which makes the group alone the reason for refusal.
         chmod((d.path() / "group").c_str(), 0775);
         return d.path() / "group";
       },
       "its folder '%/group' can be written by other users"},
      {"file anyone can write",
       [&](const TempDir& d) {
         // Only the file's mode is loosened, so the message has to name the file and not its
         // folder.
         chmod(copyInto(d.path() / "mods").c_str(), 0666);
         return d.path() / "mods";
       },
       "the module file '%/mods/libLUMTrustProbe.so' can be written by other users"},
      {"folder anyone can write above the module's folder",
       [&](const TempDir& d) {
         // The module's own folder is left as created. Write access to the folder above is enough
         // to rename it away and put another in its place, so the check has to go up the path.
         copyInto(d.path() / "open" / "mods");
         std::filesystem::permissions(d.path() / "open", std::filesystem::perms::all);
         return d.path() / "open" / "mods";
       },
       "the folder '%/open' on its path can be written by other users"},
      {"link to a file in a folder anyone can write",
       [&](const TempDir& d) {
         const auto real = copyInto(d.path() / "open");
         std::filesystem::permissions(d.path() / "open", std::filesystem::perms::all);
         std::filesystem::create_directories(d.path() / "mods");
         // The path names mods, but the file behind the link lies in open. The expected message
         // names open, so the check must follow the link to the real file.
         std::filesystem::create_symlink(real, d.path() / "mods" / "libLUMTrustProbe.so");
         return d.path() / "mods";
       },
       "its folder '%/open' can be written by other users"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // The loader's messages name resolved paths, so the root is made canonical before it is put
    // into the expected text.
    const std::string root = std::filesystem::canonical(dir.path()).string();
    const ScopedEnv path("KOR_MODULE_PATH", c.place(dir).string());
    std::string message;
    EXPECT_EQ(KORModuleLoader::Load("LUMTrustProbe", message), E_FAIL);
    // All cases ask for the same module name, so a load that succeeded in one could also affect
    // the following ones.
    EXPECT_FALSE(KORModuleLoader::IsLoaded("LUMTrustProbe"));
    std::string why = c.why;
    why.replace(why.find('%'), 1, root);
    EXPECT_NE(message.find(why), std::string::npos) << message;
  }
}

// A folder others may write to but that is sticky, as /tmp is, lets no one exchange another's
// entry: a module below it loads.
TEST(ModuleLoader, LoadsBelowAStickyFolder) {
  TempDir dir;
  const auto mods = dir.path() / "sticky" / "mods";
  std::filesystem::create_directories(mods);
  // 01777 is the sticky bit 01000 plus full access for everyone, 0777. Without the sticky bit this
  // would be the layout that is refused for a writable folder above the module's.
  ASSERT_EQ(chmod((dir.path() / "sticky").c_str(), 01777), 0);
  std::filesystem::copy_file(std::string(TEST_MODULE_DIR) + "/libLUMTrustedProbe.so", mods / "libLUMStickyProbe.so");
  const ScopedEnv path("KOR_MODULE_PATH", mods.string());
  std::string message;
  EXPECT_EQ(KORModuleLoader::Load("LUMStickyProbe", message), S_OK) << message;
}

// The other user owns a folder above the module's folder and exchanges the module's folder for
// one of its own, again and again, while the host loads: the host refuses every load for that
// folder, and the other user's code never runs.
TEST(ModuleLoader, AFolderExchangedWhileTheHostLoadsNeverRunsTheOtherUsersModule) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can play another user";
  constexpr uid_t kOther = 65534;
  // Each load uses a module name of its own, LUMRaceProbe0 to LUMRaceProbe499, so no round can be
  // answered by a module loaded earlier.
  constexpr int kLoads = 500;
  TempDir dir;
  // Once it has given up root, the exchanging process needs the search permission for others on
  // this folder to reach the two folders below it.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const auto theirs = dir.path() / "theirs";
  std::filesystem::create_directories(theirs / "mods");
  std::filesystem::create_directories(theirs / "planted");
  for (int k = 0; k < kLoads; ++k) {
    const std::string name = "libLUMRaceProbe" + std::to_string(k) + ".so";
    // Both folders hold the same file names, so a lookup finds a file whichever folder is at mods
    // at that moment.
    std::filesystem::copy_file(std::string(TEST_MODULE_DIR) + "/libLUMTrustedProbe.so", theirs / "mods" / name);
    std::filesystem::copy_file(std::string(TEST_MODULE_DIR) + "/libLUMIntruderProbe.so", theirs / "planted" / name);
    ASSERT_EQ(chown((theirs / "planted" / name).c_str(), kOther, kOther), 0);
  }
  // Owning this folder is what lets the other user rename its entries. The exchange never changes
  // this owner, so the refusal for it is expected in every round, whichever folder is at mods.
  ASSERT_EQ(chown(theirs.c_str(), kOther, kOther), 0);
  ASSERT_EQ(chown((theirs / "planted").c_str(), kOther, kOther), 0);
  // The variable is the mark looked for after the loads, so a value inherited from outside must
  // not be there at the start.
  const ScopedEnv noMark("LUM_INTRUDER_RAN", std::nullopt);
  const ScopedEnv path("KOR_MODULE_PATH", (theirs / "mods").string());
  const std::string mods = (theirs / "mods").string(), planted = (theirs / "planted").string();
  const pid_t exchanger = fork();
  ASSERT_GE(exchanger, 0);
  if (exchanger == 0) {
    // The order matters: after setuid the process has no right left to change its groups. _exit
    // leaves without running the parent's test code or destructors in the child.
    if (setgroups(0, nullptr) != 0 || setgid(kOther) != 0 || setuid(kOther) != 0) _exit(1);
    // RENAME_EXCHANGE swaps the two names in one atomic step, so mods never vanishes and no load
    // fails just because the folder is gone.
    for (;;) renameat2(AT_FDCWD, mods.c_str(), AT_FDCWD, planted.c_str(), RENAME_EXCHANGE);
  }
  // It never ends by itself: it is ended on every way out of the test, a failed assertion's too.
  struct Ender {
    pid_t pid;
    void End() {
      if (pid > 0) WaitForExit(pid, std::chrono::milliseconds(0));
      // Setting -1 makes a second call do nothing, since End is called both directly and by the
      // destructor. The object is declared after dir and so destroyed before it: the exchanging
      // stops before the temporary folder goes.
      pid = -1;
    }
    ~Ender() { End(); }
  } exchangerEnd{exchanger};
  // The loads begin once the exchange runs: the folder's owner has been seen to change.
  struct stat seen {};
  bool exchanging = false;
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       !exchanging && std::chrono::steady_clock::now() < end;)
    exchanging = stat(mods.c_str(), &seen) == 0 && seen.st_uid == kOther;
  // Without this check the test could pass with no exchange at all, because the owner of the
  // folder above already causes the refusal.
  ASSERT_TRUE(exchanging) << "the other user's process exchanged nothing within 10 s";
  const std::string why = "the folder '" + std::filesystem::canonical(theirs).string() +
                          "' on its path belongs to another user (uid 65534)";
  int refused = 0;
  std::string last;
  for (int k = 0; k < kLoads; ++k) {
    std::string message;
    const HRESULT loaded = KORModuleLoader::Load("LUMRaceProbe" + std::to_string(k), message);
    // Only a refusal for exactly this reason counts. Any other outcome leaves its message in last,
    // which explains a count below 500.
    if (loaded == E_FAIL && message.find(why) != std::string::npos) ++refused;
    else last = message;
  }
  exchangerEnd.End();
  EXPECT_EQ(std::getenv("LUM_INTRUDER_RAN"), nullptr) << "the other user's module ran";
  EXPECT_EQ(refused, kLoads) << last;
}

TEST(ModuleLoader, RefusesAModuleOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  TempDir dir;
  const auto file = dir.path() / "libLUMTrustProbe.so";
  std::filesystem::copy_file(std::string(TEST_MODULE_DIR) + "/libLUMTestHeaderModule.so", file);
  // Only the file changes hands, so its own owner has to cause the refusal, not a folder's.
  ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
  const ScopedEnv path("KOR_MODULE_PATH", dir.str());
  std::string message;
  EXPECT_EQ(KORModuleLoader::Load("LUMTrustProbe", message), E_FAIL);
  EXPECT_NE(message.find("belongs to another user (uid 65534)"), std::string::npos) << message;
}

}  // namespace
