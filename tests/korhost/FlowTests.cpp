// korhost's share and classic publish flows end to end: the module loaded by name, the menu from
// the dictionary, the share page in headless Chromium, the CAS login, the upload, the notice.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <cmath>
#include <sstream>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <cstring>

#include "tests/chromium/BrowserProcesses.h"
#include "tests/korhost/KorhostFixture.h"
#include "tests/support/BoundedWait.h"
#include "tests/support/ScopedFileSizeLimit.h"

using testing::HasSubstr;

namespace {

const std::string kBicycle = std::string(LUM_SOURCE_DIR) + "/resources/products/bicycle.json";

// Sends each run's KORTemp into the test's own temporary folder, on top of what KorhostTest
// already sets up: the server, the user and the search of all output for secrets.
class KorhostFlowTest : public KorhostTest {
 public:
  KorhostRun Flow(std::vector<std::string> arguments, KorhostEnv changes = {},
                  const std::function<void(const std::string&, int)>& onError = {}) {
    // emplace leaves a KORTemp that the test passed itself as it is; it fills in the folder just
    // when the changes name none.
    changes.emplace("KORTemp", dir().str());
    return Run(arguments, changes, onError);
  }
  // Compares bytes 1 to 3 with "PNG" and skips byte 0, which is not a letter in a PNG signature. A
  // missing file, or one shorter than 8 bytes, leaves gcount below 8 and gives false.
  bool IsPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[8] = {};
    in.read(head, 8);
    return in.gcount() == 8 && std::string(head + 1, 3) == "PNG";
  }
};

TEST_F(KorhostFlowTest, ShareOfTheSampleAssemblyHeadless) {
  const std::string shot = dir().str() + "/share.png";
  const KorhostRun run = Flow({"share", kBicycle, "--select", "City bicycle", "--community", "1002", "--content-type",
                               "3d_model", "--screenshot", shot, "-v"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const auto media = server().media();
  // An ASSERT, since media[0] below would read past the end of an empty list.
  ASSERT_EQ(media.size(), 1u);
  EXPECT_EQ(media[0].communityId, "1002");
  EXPECT_EQ(media[0].mediaType, "3d_model");
  const std::string address = server().communityUrl() + "media/" + media[0].id;
  // Compared whole: even with -v standard output holds just the two result lines, and the journal
  // goes to standard error. The journal lines below are each looked for on their own, among them
  // the login request, whose ticket must appear masked as ***.
  EXPECT_EQ(run.out, "media id: " + media[0].id + "\nmedia address: " + address + "\n");
  // The journal as it happened: menu, panel address, requests, progress, notice, result.
  for (const std::string& line :
       {std::string("korhost: module LUMPublishCommon loaded; the dictionary holds 7 entries"),
        std::string("korhost: selected City bicycle (prd-bicycle)"),
        std::string("korhost: menu Publish: [KORLUMShareToCommunityHdr] ---"),
        "korhost: panel LUMWebSharePanel/CommunityUrlViewer shows " + server().communityUrl() + "?page=sharefromkoradev",
        std::string("korhost: community: 1002"), std::string("api/passport/login?ticket=***"),
        std::string("korhost: upload "), std::string(", 100%, "),
        std::string("korhost: dialog Notif [information,OK] Information: Your content was shared with the community."),
        "korhost: media " + media[0].id + " in community 1002, at " + address})
    EXPECT_THAT(run.err, HasSubstr(line));
  EXPECT_TRUE(IsPng(shot));
}

// The fixture sets TQOLOER_URL for every run, so it is removed here with nullopt; otherwise the
// share would succeed even if --server were ignored. -q stands before the command and --server
// after it, so options are taken on both sides.
TEST_F(KorhostFlowTest, ShareOfADocument) {
  // The community server given after the command, as a person adds it at the end of the line.
  const KorhostRun run = Flow({"-q", "share", kBicycle, "--select", "Owner's manual", "--content-type", "document",
                               "--server", server().communityUrl()},
                              {{"TQOLOER_URL", std::nullopt}});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const auto media = server().media();
  ASSERT_EQ(media.size(), 1u);
  EXPECT_EQ(media[0].mediaType, "document");
  EXPECT_EQ(media[0].communityId, "1001") << "the page's first community";
  EXPECT_THAT(run.out, HasSubstr("media id: " + media[0].id));
}

// The search goes on one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST_F(KorhostFlowTest, SeveralSharesInOneProcessOnOnePanel) {
  const std::string tmp = dir().str() + "/tmp";
  std::filesystem::create_directory(tmp);
  const KorhostRun run = Flow({"-v", "share", kBicycle, "--select", "City bicycle", "--select", "Owner's manual",
                               "--community", "1002", "--content-type", "document"},
                              {{"TMPDIR", tmp}});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const auto media = server().media();
  ASSERT_EQ(media.size(), 2u);
  std::string expected;
  const char* names[] = {"City bicycle", "Owner's manual"};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(media[i].communityId, "1002");
    expected += "share " + std::to_string(i + 1) + " of 2: " + names[i] + "\n" +
                "media id: " + media[i].id + "\nmedia address: " + server().communityUrl() + "media/" + media[i].id + "\n";
  }
  EXPECT_EQ(run.out, expected);
  // One browser and one CAS logon for both: the second share found the hidden panel and the session.
  EXPECT_EQ(Count(run.err, "browser started"), 1u) << run.err;
  EXPECT_EQ(server().countRequests("/cas/login"), 2u) << "the form, then its POST, once";
  // korhost did not wait for the browser's end; its profile goes soon after.
  EXPECT_TRUE(WaitUntil("the removal of the browser's profile and its folders",
                        [&] { return std::filesystem::is_empty(tmp); }, ForLoad(std::chrono::seconds(30))));
}

TEST_F(KorhostFlowTest, AFailedShareAmongSeveralLeavesTheOthersTheirOwnOutcome) {
  const KorhostRun run = Flow({"share", kBicycle, "--select", "City bicycle", "--select", "Tandem", "--select",
                               "Owner's manual", "--community", "1002", "--content-type", "document"});
  EXPECT_EQ(run.exitStatus, 1) << "not every share reached its success notice";
  EXPECT_THAT(run.err, HasSubstr("the product file holds nothing named \"Tandem\""));
  // The default journal shows each notice as a person reads it; the dialogs' names are -v's.
  EXPECT_THAT(run.err, HasSubstr("\nkorhost: Information: Your content was shared with the community.\n"));
  EXPECT_THAT(run.err, testing::Not(HasSubstr("dialog")));
  const auto media = server().media();
  ASSERT_EQ(media.size(), 2u) << run.err;
  const std::string address = server().communityUrl() + "media/";
  const std::string notShared = "the product file holds nothing named \"Tandem\" (korhost objects FILE lists its names)";
  EXPECT_EQ(run.out, "share 1 of 3: City bicycle\nmedia id: " + media[0].id + "\nmedia address: " + address +
                         media[0].id + "\nshare 2 of 3: Tandem\nTandem was not shared: " + notShared +
                         "\nshare 3 of 3: Owner's manual\nmedia id: " + media[1].id + "\nmedia address: " + address +
                         media[1].id + "\n");

  // With --json the failure is the object of its own share, in its place, and the only one.
  const KorhostRun json = Flow({"-q", "share", kBicycle, "--select", "City bicycle", "--select", "Tandem", "--select",
                                "Owner's manual", "--content-type", "document", "--json"});
  EXPECT_EQ(json.exitStatus, 1);
  std::vector<nlohmann::json> objects;
  for (size_t start = 0, end; (end = json.out.find('\n', start)) != std::string::npos; start = end + 1)
    objects.push_back(nlohmann::json::parse(json.out.substr(start, end - start), nullptr, false));
  ASSERT_EQ(objects.size(), 3u) << json.out;
  EXPECT_EQ(objects[0]["object"], "City bicycle");
  EXPECT_EQ(objects[1], nlohmann::json({{"object", "Tandem"}, {"error", notShared}, {"exit_status", 1}}));
  EXPECT_EQ(objects[2]["object"], "Owner's manual");
}

// Takes the other menu command, KORLUMPublishOnQOLOERCmdHdr, where share uses
// KORLUMShareToCommunityHdr. What korhost prints as its result has the same two lines for both.
TEST_F(KorhostFlowTest, ClassicPublishThroughTheConsumerModule) {
  const KorhostRun run = Flow({"publish", kBicycle, "--select", "City bicycle", "--community", "1002", "-v"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const auto media = server().media();
  ASSERT_EQ(media.size(), 1u);
  EXPECT_EQ(media[0].communityId, "1002");
  EXPECT_THAT(run.err, HasSubstr("korhost: menu Publish: [KORLUMPublishOnQOLOERCmdHdr]"));
  EXPECT_THAT(run.err, HasSubstr("published as media " + media[0].id));
  EXPECT_EQ(run.out, "media id: " + media[0].id + "\nmedia address: " + server().communityUrl() + "media/" +
                         media[0].id + "\n");
}

// A notice of several lines (one per product) prints line by line, the later lines indented under
// the first, with -v too; a failure's sentence quotes it on its one line.
TEST_F(KorhostFlowTest, ANoticeOfSeveralLinesPrintsLineByLine) {
  const KorhostRun run = Flow({"publish", kBicycle, "--select", "Front wheel", "--select", "Rear wheel", "--community", "1001"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const auto media = server().media();
  ASSERT_EQ(media.size(), 2u);
  const std::string second = "\nkorhost:   Wheel (simplified): published as media " + media[1].id + " (the server says: Media uploaded)\n";
  EXPECT_THAT(run.err, HasSubstr("\nkorhost: Information: Wheel (simplified): published as media " + media[0].id +
                                 " (the server says: Media uploaded)" + second));
  EXPECT_THAT(run.err, testing::Not(HasSubstr("\\x0a")));
  const KorhostRun verbose = Flow({"publish", kBicycle, "--select", "Front wheel", "--select", "Rear wheel", "--community", "1001", "-v"});
  ASSERT_EQ(verbose.exitStatus, 0) << verbose.err;
  EXPECT_THAT(verbose.err, HasSubstr("\nkorhost: dialog Notif [information,OK] Information: Wheel (simplified): published as media "));
  EXPECT_THAT(verbose.err, testing::Not(HasSubstr("\\x0a")));

  const KorhostRun failed = Flow({"publish", kBicycle, "--select", "Front wheel", "--community", "1001"},
                                 {{"KORTemp", dir().str() + "/nowhere"}});
  EXPECT_EQ(failed.exitStatus, 1);
  EXPECT_THAT(failed.err, HasSubstr("korhost: error: the flow ended with the notice \"These products could not be exported to "
                                    "a file, so they were not published. Check that the temporary folder can be written to, "
                                    "then publish them again: a.novak\": the export Product.kvmd could not be written in " +
                                    dir().str() + "/nowhere: No such file or directory; nothing was published\n"));
}

// The classic command's notice leaves out a product it could not export once another is published:
// korhost counts the items, fails and tells why. A limit on the size of the files korhost writes
// (it inherits it) stands for a full disk: the bicycle's export (212 kB) fails, the wheel's passes.
TEST_F(KorhostFlowTest, APublicationThatLeavesAProductOutIsAFailure) {
  std::optional<ScopedFileSizeLimit> full(std::in_place, 100000);
  const KorhostRun run = Flow({"publish", kBicycle, "--select", "City bicycle", "--select", "Front wheel", "--community", "1001"});
  full.reset();
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  ASSERT_EQ(server().media().size(), 1u) << run.err;
  EXPECT_THAT(run.err, HasSubstr("korhost: error: 1 of the 2 selected products was not published: the export "
                                 "Product.kvmd could not be written in " + dir().str() + ": File too large\n"));
  EXPECT_THAT(run.out, HasSubstr("media id: " + server().media()[0].id + "\n"));
}

// A STEP assembly shared as the sample product is: its parts where the CAD system put them.
TEST_F(KorhostFlowTest, ShareOfAStepAssembly) {
  const std::string step = std::string(LUM_SOURCE_DIR) + "/resources/models/bracket.step";
  const KorhostRun run = Flow({"share", step, "--select", "Hinged bracket", "-q"}, {{"PUBLISH_TO_QOLO_COMPRESSION", "0"}});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const auto media = server().media();
  ASSERT_EQ(media.size(), 1u);
  // The share sends the simplified model: every part moved into place in one mesh. Its box is
  // the bracket's: the plate from x -60, the arm turned 30 degrees up to 30 + 78 cos 30.
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(media[0].storedPath.c_str()));
  std::istringstream positions(doc.child("ProductStructure").child("Reference").child("Mesh").child_value("Positions"));
  double low = 1e9, high = -1e9, value = 0;
  for (int i = 0; positions >> value; ++i)
    if (i % 3 == 0) low = std::min(low, value), high = std::max(high, value);
  EXPECT_NEAR(low, -60, 0.01);
  EXPECT_NEAR(high, 30 + 78 * std::cos(M_PI / 6), 0.01);
}

TEST_F(KorhostFlowTest, FailuresOfTheFlowsAreSentences) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    KorhostEnv env;
    std::string sentence;
  };
  const std::vector<Case> cases = {
      {"wrong password",
       {"share", kBicycle, "--select", "City bicycle"},
       {{"KOR_LOGON_PASSWORD", "not-the-password"}},
       "the CAS server refused the user name or password of demo"},
      {"dead community server",
       {"share", kBicycle, "--select", "City bicycle"},
       {{"TQOLOER_URL", "http://127.0.0.2:1/"}},
       "cannot connect to http://127.0.0.2:1/ (connection refused)"},
      {"nothing of that name", {"share", kBicycle, "--select", "Tandem"}, {}, "the product file holds nothing named \"Tandem\""},
      {"a name nearly right",
       {"share", kBicycle, "--select", "City bicyle"},
       {},
       "the product file holds nothing named \"City bicyle\"; did you mean \"City bicycle\"?"},
      {"no product file",
       {"share", std::string(LUM_SOURCE_DIR) + "/resources/products/bicycle-vault/owners-manual.pdf", "--select", "x"},
       {},
       "owners-manual.pdf is none of the files share, publish and objects open: product files (JSON), STEP (AP203, "
       "AP214, AP242), IGES, B-rep (.brep), STL, OBJ, glTF 2.0 (.gltf, .glb), PLY and 3MF; korhost upload sends a "
       "plain file as it is"},
      {"a damaged STEP file",
       {"share", dir().write("cut.step", "ISO-10303-21;\nHEADER;\nFILE_SCHEMA(('AUTOMOTIVE_DESIGN'));\nENDSEC;\nDATA;\n#1=PRO"),
        "--select", "x"},
       {},
       "STEP file"},
      {"a product file cut off",
       {"share", dir().write("cut.json", "{\n  \"types\": [{\"name\": \"Part\""), "--select", "x"},
       {},
       "cut.json: product file: not valid JSON at line 2, column 28: syntax error while parsing object - unexpected "
       "end of input; expected '}'"},
      // The module's notice says the export failed; the host's cause and folder follow it.
      {"an export folder that is not there",
       {"share", kBicycle, "--select", "City bicycle"},
       {{"KORTemp", dir().str() + "/nowhere"}},
       ": the export Product.kvmd could not be written in " + dir().str() + "/nowhere: No such file or directory; "
       "nothing was shared"},
      {"a choice the page does not offer",
       {"share", kBicycle, "--select", "City bicycle", "--community", "4711"},
       {},
       "the share page offers no community \"4711\" (it offers: 1001, 1002; --community chooses one)"},
      // Told as korhost login tells it, then what did not happen.
      {"no password",
       {"share", kBicycle, "--select", "City bicycle"},
       {{"KOR_LOGON_PASSWORD", std::nullopt}},
       "korhost: error: no user name and password for the CAS logon: set KOR_LOGON_USER and KOR_LOGON_PASSWORD, or "
       "run korhost on a terminal to be asked (korhost login asks once and keeps the sign-in); nothing was shared\n"},
      {"classic publish, no password",
       {"publish", kBicycle, "--select", "City bicycle", "--community", "1001"},
       {{"KOR_LOGON_PASSWORD", std::nullopt}},
       "korhost: error: no user name and password for the CAS logon: set KOR_LOGON_USER and KOR_LOGON_PASSWORD, or "
       "run korhost on a terminal to be asked (korhost login asks once and keeps the sign-in); nothing was published\n"},
      {"classic publish, wrong password",
       {"publish", kBicycle, "--select", "City bicycle", "--community", "1001"},
       {{"KOR_LOGON_PASSWORD", "not-the-password"}},
       "the CAS server refused the user name or password of demo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KorhostRun run = Flow(c.arguments, c.env);
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    EXPECT_THAT(run.err, HasSubstr(c.sentence));
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(server().media().empty());
  }
}

}  // namespace

// The completion call writes its values as JavaScript string literals, where ' is \'.
class KorhostAwkwardTypeTest : public KorhostFlowTest {
 public:
  // SetUp calls this before it builds the server, so the file must be written here and not in the
  // test body. In the raw string the \" reaches the file as JSON escapes, and the type's name is
  // read from it as it's "new".
  void Configure(devserver::Options& options) override {
    options.configFile = dir().write("config.json", R"({"mediaTypes":[
      {"type":"3d_model","extensions":["kvmd"],"maxsize":-1},
      {"type":"it's \"new\"","extensions":["xyz"],"maxsize":-1}]})");
  }
};

// The type holds an apostrophe and double quotes, so both kinds of quote have to survive the trip.
// The id, address and community must still come out as they do for a plain type; 1001 is expected
// since no community was chosen.
TEST_F(KorhostAwkwardTypeTest, TheCompletionCallIsReadAsThePageReadsIt) {
  const KorhostRun run =
      Flow({"share", kBicycle, "--select", "City bicycle", "--content-type", "it's \"new\"", "-v"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const auto media = server().media();
  ASSERT_EQ(media.size(), 1u);
  EXPECT_EQ(run.out, "media id: " + media[0].id + "\nmedia address: " + server().communityUrl() + "media/" +
                         media[0].id + "\n");
  EXPECT_THAT(run.err, HasSubstr("korhost: media " + media[0].id + " in community 1001"));
}

// The browser folders (profiles) in a temporary folder, and the processes that still name one.
std::vector<std::string> BrowserFolders(const std::string& tmp) {
  std::vector<std::string> folders;
  // rfind with position 0 can match only at the start of the name, which makes it a prefix test.
  // The iterator throws if tmp does not exist, so the folder has to be created first.
  for (const auto& entry : std::filesystem::directory_iterator(tmp))
    if (entry.path().filename().string().rfind("kor-chromium-", 0) == 0) folders.push_back(entry.path().string());
  return folders;
}

TEST_F(KorhostFlowTest, EndingSignalsCloseTheBrowserAndRemoveItsProfileAsCtrlCDoes) {
  const std::string tmp = dir().str() + "/tmp";
  std::filesystem::create_directory(tmp);
  // The browser's user (one of its own, for a host running as root) passes through to its profile.
  std::filesystem::permissions(dir().path(), std::filesystem::perms(0755));
  std::filesystem::permissions(tmp, std::filesystem::perms(0755));
  auto sharesUntilThePageIsReady = [&](int sig) {
    bool sent = false;
    const KorhostRun run = Flow({"share", kBicycle, "--select", "City bicycle"}, {{"TMPDIR", tmp}},
                                [&](const std::string& err, int pid) {
                                  if (!sent && err.find("korhost: share page ready at") != std::string::npos) {
                                    sent = true;
                                    EXPECT_EQ(BrowserFolders(tmp).size(), 1u) << "the profile is in TMPDIR";
                                    kill(pid, sig);
                                  }
                                });
    EXPECT_TRUE(sent) << run.err;
    return run;
  };
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    const KorhostRun run = sharesUntilThePageIsReady(sig);
    EXPECT_EQ(run.exitStatus, 130) << run.err;
    EXPECT_THAT(run.err, HasSubstr("korhost: error: "));
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(BrowserFolders(tmp).empty()) << "the profile is removed";
    EXPECT_TRUE(BrowserProcessesLeft(-1, tmp).empty()) << "the browser is closed";
  }
  // Killed, korhost removes nothing; the next one that starts a browser ends the browser that may
  // still run there and removes what it left.
  const KorhostRun killed = sharesUntilThePageIsReady(SIGKILL);
  EXPECT_EQ(killed.exitStatus, -1);
  const std::vector<std::string> left = BrowserFolders(tmp);
  ASSERT_EQ(left.size(), 1u);
  // A process that merely carries the profile's name on its command line is no browser of korhost.
  const pid_t bystander = fork();
  if (bystander == 0) {
    setpgid(0, 0);  // its sleep goes with it, and with it the test's output it holds open
    execl("/bin/sh", ("--user-data-dir=" + left[0] + "/profile").c_str(), "-c", "sleep 600", nullptr);
    _exit(127);
  }
  ASSERT_GT(bystander, 0);
  setpgid(bystander, bystander);
  const KorhostRun next = Flow({"-q", "share", kBicycle, "--select", "City bicycle"}, {{"TMPDIR", tmp}});
  EXPECT_EQ(next.exitStatus, 0) << next.err;
  EXPECT_FALSE(std::filesystem::exists(left[0]));
  EXPECT_EQ(waitpid(bystander, nullptr, WNOHANG), 0) << "korhost ended a process it did not start";
  kill(-bystander, SIGKILL);
  waitpid(bystander, nullptr, 0);
  // After a share korhost does not wait for its browser's end: the folder goes soon after.
  EXPECT_TRUE(WaitUntil("the removal of the browser's folder", [&] { return BrowserFolders(tmp).empty(); },
                        ForLoad(std::chrono::seconds(30))));
}

// The clean-up after korhost's end removes the browser's folder by the name korhost gave it, and
// nothing its profile points at: the browser's user shapes the profile, links included.
TEST_F(KorhostFlowTest, TheCleanUpRemovesOnlyTheFolderKorhostMade) {
  const std::string tmp = dir().str() + "/tmp";
  std::filesystem::create_directory(tmp);
  std::filesystem::permissions(dir().path(), std::filesystem::perms(0755));
  std::filesystem::permissions(tmp, std::filesystem::perms(0755));
  // A folder of the host's user, named as the browser names its socket's folder.
  const std::string victim = tmp + "/org.chromium.Chromium.victim";
  std::filesystem::create_directory(victim);
  std::ofstream(victim + "/keep") << "the host user's file";
  bool planted = false;
  const KorhostRun run = Flow({"share", kBicycle, "--select", "City bicycle"}, {{"TMPDIR", tmp}},
                              [&](const std::string& err, int) {
                                if (planted || err.find("korhost: share page ready at") == std::string::npos) return;
                                const std::vector<std::string> folders = BrowserFolders(tmp);
                                ASSERT_EQ(folders.size(), 1u);
                                const std::string link = folders[0] + "/profile/SingletonSocket";
                                std::filesystem::remove(link);
                                std::filesystem::create_symlink(victim + "/SingletonSocket", link);
                                planted = true;
                              });
  ASSERT_TRUE(planted) << run.err;
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!BrowserFolders(tmp).empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(BrowserFolders(tmp).empty()) << "the browser's folder was not removed within 30 s";
  EXPECT_TRUE(std::filesystem::exists(victim + "/keep")) << "the clean-up removed what the profile pointed at";
}

// Ctrl-C while a long import runs stops the importer and ends the share as cancelled.
TEST_F(KorhostFlowTest, CtrlCStopsALongImport) {
  const std::string importer = dir().write("importer.sh", "#!/bin/sh\necho 'read 0.1000 10' >&3\nexec sleep 60\n");
  std::filesystem::permissions(importer, std::filesystem::perms::owner_all);
  const std::string step = std::string(LUM_SOURCE_DIR) + "/resources/models/bracket.step";
  bool sent = false;
  const auto start = std::chrono::steady_clock::now();
  const KorhostRun run = Flow({"share", step, "--select", "Hinged bracket"}, {{"KOR_IMPORTER", importer}},
                              [&](const std::string& err, int pid) {
                                if (!sent && err.find("korhost: reading bracket.step: ") != std::string::npos) {
                                  sent = true;
                                  kill(pid, SIGINT);
                                }
                              });
  EXPECT_TRUE(sent) << run.err;
  EXPECT_EQ(run.exitStatus, 130) << run.err;
  EXPECT_THAT(run.err, HasSubstr("the share was cancelled (Ctrl-C) while the product file was read; no file was sent"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(50)) << "the import went on";
}

// Makes this process the parent of whatever korhost leaves running, then waits up to 5 seconds for
// all of it to end. Since waitpid(-1) takes any child, nothing else may be started here while the
// loop runs.
TEST_F(KorhostFlowTest, NoProcessOfKorhostOutlivesItForLong) {
  // Orphans of korhost come to this process while it is their subreaper: a child that holds
  // korhost's memory after its end must end right after it, not stay.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const KorhostRun run = Run({"objects", kBicycle});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  bool childrenLeft = true;
  while (std::chrono::steady_clock::now() < deadline) {
    // RunKorhost has already reaped korhost itself, so what is found here are its descendants. A
    // negative result means no children remain, 0 that some still run, and a process id that one
    // was just reaped, in which case the loop looks again at once.
    const pid_t ended = waitpid(-1, nullptr, WNOHANG);
    if (ended < 0) {
      childrenLeft = false;  // none left
      break;
    }
    if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (childrenLeft) {
    // Ended here, so that the failure leaves nothing behind.
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      std::ifstream status(entry.path() / "status");
      // Matches the children by the parent id in their status file: in "PPid:\t123" stol skips the
      // tab and reads 123. Entries of /proc without a status file yield no lines and are passed
      // over.
      for (std::string line; std::getline(status, line);)
        if (line.rfind("PPid:", 0) == 0 && std::stol(line.substr(5)) == getpid()) kill(std::stoi(entry.path().filename()), SIGKILL);
    }
    while (waitpid(-1, nullptr, 0) > 0) {
    }
  }
  // Given back only after the waiting above, and before the next test, which would otherwise
  // inherit orphans of its own runs.
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  EXPECT_FALSE(childrenLeft) << "a process korhost started still runs 5 s after korhost ended";
}

namespace {

// The devserver's share page lists both its community instances; korhost is set for the first.
class KorhostTwoCommunitiesTest : public KorhostFlowTest {
 public:
  void Configure(devserver::Options& options) override { options.secondCommunity = true; }
};

TEST_F(KorhostTwoCommunitiesTest, ARefusedServerIsNamedWithTheSettingThatAllowsIt) {
  // The module refuses the second instance with the sign-in notice (that TQOLOER_OTHER_URLS lets
  // it through is the module's test); korhost names the server and the setting. A refused
  // password on a server korhost is set for is told as before (FailuresOfTheFlowsAreSentences).
  const std::string other = server().communityUrls().at(1);
  const std::vector<std::string> share = {"share", kBicycle, "--select", "City bicycle", "--platform-instance", other};
  const KorhostRun refused = Flow(share);
  EXPECT_EQ(refused.exitStatus, 1) << refused.err;
  EXPECT_THAT(refused.err, HasSubstr("korhost: error: the share page chose the server " + other +
                                     ", which korhost is not set for: the module refused it before exporting or "
                                     "sending anything, and the sign-in notice says no more; to share there, add " +
                                     other + " to TQOLOER_OTHER_URLS (addresses separated by spaces)\n"));
  EXPECT_TRUE(server().media(1).empty());
  EXPECT_TRUE(server().media(0).empty());
}

TEST_F(KorhostTwoCommunitiesTest, AShareToTheOtherServerKorhostIsSetForEndsThere) {
  // Choosing the other server moves the panel to that server's share page: korhost plays that
  // page too, and the item is told and named where it went. Exit 0 says it ended well before
  // the deadline.
  const std::string other = server().communityUrls().at(1);
  const KorhostRun run = Flow({"-v", "share", kBicycle, "--select", "City bicycle", "--platform-instance", other,
                               "--community", "1002", "--content-type", "3d_model", "--publish", "--timeout", "60"},
                              {{"TQOLOER_OTHER_URLS", other}});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_THAT(run.err, HasSubstr("korhost: share page ready at " + other + "?page=sharefromkoradev\n"));
  EXPECT_TRUE(server().media(0).empty());
  const auto media = server().media(1);
  ASSERT_EQ(media.size(), 1u) << run.err;
  EXPECT_EQ(media[0].communityId, "1002");
  EXPECT_EQ(media[0].title, "City bicycle");
  EXPECT_TRUE(media[0].published);
  EXPECT_EQ(run.out, "media id: " + media[0].id + "\nmedia address: " + other + "media/" + media[0].id + "\n");
}

}  // namespace
