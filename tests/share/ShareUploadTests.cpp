// StartUpload against the real devserver: the exported model and the document copy, the login,
// the extension and size checks, the refusal, the completion call and what reaches the server.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>
#include <fstream>
#include <sstream>

#include "host/frame/KORFrmTestControls.h"
#include "host/plm/KORPLMTestControls.h"
#include "host/system/KOREventLoop.h"
#include "tests/support/BoundedWait.h"
#include "tests/support/EventLoopPump.h"
#include "tests/support/SampleProduct.h"
#include "tests/support/ShareFixture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/ChildTestRun.h"
#include "LUMPublishCommon/webclient/KORLUMQoLoServices.h"

namespace {

using Kind = KORFrmJournal::Kind;
using Strings = std::vector<std::string>;
constexpr const char* kUpload = "/api/media/addmedia/include_documents/true";

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The scripts that reached the page, without the empty one that follows each.
Strings PageCalls() {
  Strings calls;
  for (const auto& e : ShareTest::Journal(Kind::Script)) calls.push_back(e.text);
  return calls;
}

std::string Done(const std::string& media, const std::string& community, const std::string& type) {
  return "uploadDone(\"" + media + "\",\"" + community + "\",\"" + type + "\");";
}

Strings Files(const std::filesystem::path& dir) {
  Strings names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    names.push_back(std::filesystem::relative(entry.path(), dir).string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

using ShareUpload = ShareTest;

TEST_F(ShareUpload, ModelIsExportedLoggedInAndUploaded) {
  Start(Strings{"prd-bicycle"});
  StartUpload(community(), "1001", "model");

  const auto media = server().media();
  ASSERT_EQ(media.size(), 1u) << Trace() << testing::PrintToString(Notices());
  EXPECT_EQ(media[0].communityId, "1001");
  EXPECT_EQ(media[0].fileName, "Product.kvmd");
  const std::filesystem::path exported = Temp().path() / "Product.kvmd";
  const std::string bytes = ReadFile(exported);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(ReadFile(media[0].storedPath), bytes) << "the server holds exactly the exported file";
  EXPECT_EQ(PageCalls(), Strings{Done(media[0].id, "1001", "model")});
  // Each script is followed by an empty one, as the page's viewer expects.
  EXPECT_EQ(Scripts(), (Strings{Done(media[0].id, "1001", "model"), ""}));
  EXPECT_TRUE(Notices().empty());
  EXPECT_TRUE(CommandAlive()) << "the page decides what follows";

  // Another upload of the same command sends the same file again, without exporting.
  const std::size_t generations = KORPLMTestControls::Recorded().Generations.size();
  StartUpload(community(), "1002", "model");
  ASSERT_EQ(server().media().size(), 2u) << Trace();
  EXPECT_EQ(ReadFile(server().media()[1].storedPath), bytes);
  EXPECT_EQ(KORPLMTestControls::Recorded().Generations.size(), generations);

  Notify("ContentCreated=" + PageEncode(R"({"success":true})"));
  EXPECT_TRUE(CommandEnds());
  EXPECT_TRUE(std::filesystem::exists(exported)) << "the exported file stays for the next share";
}

TEST_F(ShareUpload, DocumentCopyIsUploadedAndRemoved) {
  Start(Strings{"doc-manual"});
  StartUpload(community(), "1001", "document");
  const auto media = server().media();
  ASSERT_EQ(media.size(), 1u) << Trace() << testing::PrintToString(Notices());
  const std::string original = ReadFile(std::filesystem::path(SampleProductPath("bicycle-vault")) / "owners-manual.pdf");
  EXPECT_EQ(media[0].fileName, "owners-manual.pdf");
  EXPECT_EQ(ReadFile(media[0].storedPath), original);
  EXPECT_EQ(PageCalls(), Strings{Done(media[0].id, "1001", "document")});
  EXPECT_EQ(Files(Temp().path()), Strings{}) << "the copy is removed after the upload";

  // A second upload copies the file again.
  StartUpload(community(), "1002", "document");
  ASSERT_EQ(server().media().size(), 2u) << Trace();
  EXPECT_EQ(ReadFile(server().media()[1].storedPath), original);
  EXPECT_EQ(Files(Temp().path()), Strings{});
  Notify("CancelShare=");
  EXPECT_TRUE(CommandEnds());
}

TEST_F(ShareUpload, DocumentWithoutFileStillLogsInThenEndsSilently) {
  Start(Strings{"doc-manual"});
  // Its file went after the command checked it: nothing can be copied, no file is prepared.
  ASSERT_TRUE(KORPLMTestControls::SetDocumentFiles("doc-manual", {}));
  const std::size_t logins = Count("/api/passport/login");
  StartUpload(community(), "1001", "document");
  EXPECT_GT(Count("/api/passport/login"), logins) << "the login comes before the file check" << Trace();
  EXPECT_EQ(Count(kUpload), 0u);
  EXPECT_TRUE(Notices().empty());
  EXPECT_TRUE(PageCalls().empty());
  EXPECT_EQ(Files(Temp().path()), Strings{});
  Notify("CancelShare=");
  EXPECT_TRUE(CommandEnds());
}

TEST_F(ShareUpload, MissingServerOrCommunityIsRefusedToThePage) {
  Start(Strings{"prd-bicycle"});
  StartUpload("", "1001", "model");
  StartUpload(community(), "", "model");
  EXPECT_EQ(PageCalls(), (Strings{"uploadDone(\"\",\"\",\"\");", "uploadDone(\"\",\"\",\"\");"}));
  EXPECT_EQ(server().requests().size(), 0u) << Trace();
  EXPECT_TRUE(Notices().empty());
  EXPECT_FALSE(std::filesystem::exists(Temp().path() / "Product.kvmd")) << "nothing is prepared";

  // With "QOLO_INTERNAL_SHARE_URL" set at this moment the flow goes on, through the export and
  // the login, and the upload refuses the empty community.
  ScopedEnv internal("QOLO_INTERNAL_SHARE_URL", community() + "?page=sharefromkoradev");
  StartUpload(community(), "", "model");
  EXPECT_TRUE(std::filesystem::exists(Temp().path() / "Product.kvmd"));
  EXPECT_EQ(Count("/api/index/tk"), 1u) << Trace();
  EXPECT_EQ(Count(kUpload), 0u) << Trace();
  EXPECT_EQ(Notices(), Strings{Notice("ErrorMediaCreationTitle", "ErrorMediaCreationMessage")});
  EXPECT_EQ(PageCalls().size(), 2u) << "no completion call for a failed upload";
  Notify("CancelShare=");
  EXPECT_TRUE(CommandEnds());
}

TEST_F(ShareUpload, FailedLoginKeepsTheExportForTheNextTry) {
  SetEnv("KOR_LOGON_PASSWORD", "wrong-" + password());
  Start(Strings{"prd-bicycle"});
  StartUpload(community(), "1001", "model");
  EXPECT_EQ(Notices(), Strings{Notice("ErrorLoginTitle", "ErrorLoginMessage")});
  EXPECT_EQ(Count(kUpload), 0u);
  EXPECT_TRUE(std::filesystem::exists(Temp().path() / "Product.kvmd"));
  const std::size_t generations = KORPLMTestControls::Recorded().Generations.size();

  SetEnv("KOR_LOGON_PASSWORD", password());
  StartUpload(community(), "1001", "model");
  EXPECT_EQ(server().media().size(), 1u) << Trace();
  EXPECT_EQ(KORPLMTestControls::Recorded().Generations.size(), generations) << "no second export";
  Notify("CancelShare=");
  EXPECT_TRUE(CommandEnds());
}

TEST_F(ShareUpload, FailedExportIsToldOnceAndStopsTheUpload) {
  SetEnv("KORTemp", (Temp().path() / "missing" / "folder").string());
  Start(Strings{"prd-bicycle"});
  StartUpload(community(), "1001", "model");
  EXPECT_EQ(Notices(), Strings{Notice("PublicationFailedModelTitle", "PublicationFailedModelMessage")});
  EXPECT_EQ(server().requests().size(), 0u) << Trace();
  EXPECT_TRUE(PageCalls().empty());
  EXPECT_TRUE(CommandAlive());
  Notify("CancelShare=");
  EXPECT_TRUE(CommandEnds());
}

TEST_F(ShareUpload, UnknownCommunityIsAMediaCreationError) {
  Start(Strings{"prd-bicycle"});
  StartUpload(community(), "9999", "model");
  EXPECT_EQ(Notices(), Strings{Notice("ErrorMediaCreationTitle", "ErrorMediaCreationMessage")});
  EXPECT_TRUE(PageCalls().empty());
  EXPECT_TRUE(server().media().empty());
  Notify("CancelShare=");
  EXPECT_TRUE(CommandEnds());
}

TEST_F(ShareUpload, WithoutTheServersListTheServerDecides) {
  devserver::Fault broken;
  broken.status = 500;
  server().setFault("/api/media/getsupportedfileextensionspertype", broken);
  Start(Strings{"prd-bicycle"});
  StartUpload(community(), "1001", "model");
  EXPECT_EQ(server().media().size(), 1u) << Trace();
  EXPECT_TRUE(Notices().empty());
  Notify("CancelShare=");
  EXPECT_TRUE(CommandEnds());
}

TEST_F(ShareUpload, PanelEventsDuringTheUploadWaitUntilItReturns) {
  // While the upload's transfer runs (the server holds its answer), the page is cancelled and
  // closed. The transfer keeps the loop turning, but those events, and the command's
  // destruction, wait until StartUpload has returned.
  devserver::Fault slow;
  slow.delayMs = 300;
  server().setFault(kUpload, slow);
  Start(Strings{"prd-bicycle"});
  ASSERT_TRUE(KORFrmTestControls::PostNotification(
      kPanel, "StartUpload=" + PageEncode(R"({"platform_instance":")" + community() +
                                          R"(","community_id":"1001","content_type":"model"})")));
  std::atomic<bool> postedDuringUpload{false}, over{false};
  std::size_t scriptsWhenPosted = 99;
  std::thread page([&] {
    // Until the command's own wait is over: the upload comes after the export and the login.
    if (!WaitUntil("the upload", [&] { return over || Count(kUpload) > 0; }, std::chrono::seconds(60)) || over)
      return;
    // Host work runs in the transfer's nested turns, on the interactive thread.
    KOREventLoop::Main().PostHostWork([&] {
      scriptsWhenPosted = Scripts().size();
      postedDuringUpload = CommandAlive() && KORFrmTestControls::PostNotification(kPanel, "CancelShare=") &&
                           KORFrmTestControls::PostPanelClosed(kPanel);
    });
  });
  EXPECT_TRUE(CommandEnds());
  over = true;
  page.join();
  ASSERT_TRUE(postedDuringUpload) << "the page's events were not posted while the upload ran" << Trace();
  EXPECT_EQ(scriptsWhenPosted, 0u) << "posted before the upload had returned";
  ASSERT_EQ(server().media().size(), 1u) << Trace();
  Strings order;
  for (const auto& e : KORFrmJournal::Entries())
    if (e.kind == Kind::Script || e.kind == Kind::PanelVisible) order.push_back(e.text);
  // The panel closes once: the command had ended when "PanelClosed" came.
  EXPECT_EQ(order, (Strings{"shown", Done(server().media()[0].id, "1001", "model"), "hidden"}));
  EXPECT_EQ(KORFrmTestControls::ControllerResults(kPanel), (Strings{"S_OK", "S_OK", "S_OK"}));
}

// A product of documents whose files have the sizes the size checks need, and a server whose
// limits fit them. The activation asks the shared client, whose list is process-wide: these tests
// run in a child process of their own (ShareDocuments.X runs ShareDocumentsChild.X), where the
// shared client knows this server's list before the first command.
class ShareDocumentsChild : public ShareTest {
 public:
  void SetUp() override {
    if (!InTestChild()) GTEST_SKIP() << "runs in a child process of ShareDocuments";
    ShareTest::SetUp();
    LogOnThroughPanel();
    ASSERT_TRUE(PumpEventLoopUntil([] {
      KORUnicodeString type;
      int limit = 0;
      KORLUMQoLoServices* shared = KORLUMQoLoServices::Get();
      return shared && shared->GetInfoFromExtension("pdf", type, limit) == S_OK;
    })) << Trace();
    server().clearRequests();
  }
  void TearDown() override {
    if (InTestChild()) ShareTest::TearDown();
  }
  void Configure(devserver::Options& options) override {
    options.configFile = _Dir.write("config.json", R"({"mediaTypes":[
      {"type":"document","extensions":["pdf"],"maxsize":10500000},
      {"type":"picture","extensions":["zero"],"maxsize":0},
      {"type":"drawing","extensions":["free"]},
      {"type":"video","extensions":["mid"],"maxsize":2000000}],
      "communities":[{"id":"1001","name":"Design Review"}]})");
  }
  std::string ProductFile() const override {
    std::filesystem::create_directories(_Dir.path() / "vault");
    const std::string big(12345678, 'b');
    _Dir.write("vault/big.pdf", big);
    _Dir.write("vault/big.free", big);
    _Dir.write("vault/over.mid", std::string(2000001, 'v'));
    _Dir.write("vault/million.zero", std::string(1000000, 'm'));
    _Dir.write("vault/empty.zero", "");
    _Dir.write("vault/notes.xyz", "notes");
    return _Dir.write("documents.json", R"({
      "provider": { "name": "PLM1", "publishSupported": true, "accessRights": ["READ", "EXPORT"] },
      "vault": "vault",
      "types": [ { "name": "Part", "base": "NRXReference" } ],
      "references": [
        { "id": "prt-box", "type": "Part", "name": "Box",
          "mesh": { "shape": "box", "size": [10, 10, 10], "divisions": 1 } }
      ],
      "documents": [
        { "id": "doc-big", "type": "Generic Document", "name": "Big", "files": ["big.pdf"] },
        { "id": "doc-free", "type": "Generic Document", "name": "Free", "files": ["big.free"] },
        { "id": "doc-over", "type": "Generic Document", "name": "Over", "files": ["over.mid"] },
        { "id": "doc-million", "type": "Generic Document", "name": "Million", "files": ["million.zero"] },
        { "id": "doc-empty", "type": "Generic Document", "name": "Empty", "files": ["empty.zero"] },
        { "id": "doc-xyz", "type": "Generic Document", "name": "Notes", "files": ["notes.xyz"] },
        { "id": "doc-none", "type": "Generic Document", "name": "None", "files": [] }
      ]})");
  }

 private:
  TempDir _Dir;
};

TEST_F(ShareDocumentsChild, SizeAndExtensionChecks) {
  struct Case {
    const char* component;
    Strings notices;
    std::size_t uploads;
  } cases[] = {
      {"doc-big", {Notice("ErrorMediaSizeTitle", "ErrorMediaSizeMessage", {"document", "10", "12.3457"})}, 0},
      {"doc-million", {Notice("ErrorMediaSizeTitle", "ErrorMediaSizeMessage", {"picture", "0", "1"})}, 0},
      // A byte over two megabytes of a million bytes each (two mebibytes would read 1 and 1.90735).
      {"doc-over", {Notice("ErrorMediaSizeTitle", "ErrorMediaSizeMessage", {"video", "2", "2"})}, 0},
      // A limit of 0 lets an empty file through the size check; the client then refuses to
      // send an empty file.
      {"doc-empty", {Notice("ErrorMediaCreationTitle", "ErrorMediaCreationMessage")}, 0},
      {"doc-free", {}, 1},  // no limit given
      {"prt-box", {Notice("ErrorSelectionTitle", "ErrorSelectionMessage")}, 0},  // this server takes no ".kvmd"
  };
  for (const Case& c : cases) {
    KORFrmTestControls::Reset();
    server().clearRequests();
    Start(Strings{c.component});
    ASSERT_EQ(KORFrmTestControls::Components(), Strings{kPanel}) << c.component << " " << testing::PrintToString(Notices());
    StartUpload(community(), "1001", "document");
    EXPECT_EQ(Notices(), c.notices) << c.component;
    EXPECT_EQ(Count(kUpload), c.uploads) << c.component;
    const Strings left = Files(Temp().path());
    EXPECT_TRUE(left.empty() || left == Strings{"Product.kvmd"}) << c.component << ": the copy goes in every case";
    Notify("CancelShare=");
    ASSERT_TRUE(CommandEnds()) << c.component;
  }
}

TEST_F(ShareDocumentsChild, UnsupportedOrMissingFileIsRefusedAtTheStart) {
  for (const char* document : {"doc-xyz", "doc-none"}) {
    KORFrmTestControls::Reset();
    Start(Strings{document});
    EXPECT_EQ(Notices(), Strings{Notice("ErrorSelectionTitle", "ErrorSelectionMessage")}) << document;
    ASSERT_TRUE(CommandEnds()) << document;
  }
}

TEST_F(ShareDocumentsChild, AFailedCopyEndsTheShareAtOnceAndLeavesNothing) {
  // A link of the document's name already in the folder (the copy will not write through it,
  // and what it points to is neither uploaded nor is the link deleted), a folder that is not
  // there, and a disk that fills up part way through the 12 MB file.
  TempDir elsewhere;
  const std::string other = elsewhere.write("other.pdf", "someone else's file");
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::function<void()> undo;
  };
  std::optional<ScopedFileSizeLimit> full;
  const std::vector<Case> cases = {
      {"a link in the way", [&] { std::filesystem::create_symlink(other, Temp().path() / "big.pdf"); },
       [&] {
         EXPECT_TRUE(std::filesystem::is_symlink(Temp().path() / "big.pdf"));
         EXPECT_EQ(ReadFile(other), "someone else's file");
         std::filesystem::remove(Temp().path() / "big.pdf");
       }},
      {"no such folder", [&] { SetEnv("KORTemp", (Temp().path() / "missing").string()); },
       [&] { SetEnv("KORTemp", Temp().str()); }},
      {"the disk full at 1 MiB",
       [&] { full.emplace(1 << 20); },
       [&] {
         full.reset();
         EXPECT_EQ(Files(Temp().path()), Strings{}) << "the part copied is removed";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KORFrmTestControls::Reset();
    Start(Strings{"doc-big"});
    const std::size_t logins = Count("/api/passport/login");
    c.arrange();
    StartUpload(community(), "1001", "document");
    c.undo();
    EXPECT_EQ(Notices(), Strings{Notice("ErrorDocumentCopyTitle", "ErrorDocumentCopyMessage")});
    EXPECT_EQ(Count("/api/passport/login"), logins) << "no sign-in for a file that is not there" << Trace();
    EXPECT_EQ(Count(kUpload), 0u) << Trace();
    EXPECT_TRUE(PageCalls().empty());
    Notify("CancelShare=");
    EXPECT_TRUE(CommandEnds());
  }
}

TEST(ShareDocuments, RunInChildProcesses) {
  for (const char* name : {"SizeAndExtensionChecks", "UnsupportedOrMissingFileIsRefusedAtTheStart",
                           "AFailedCopyEndsTheShareAtOnceAndLeavesNothing"}) {
    const ChildResult child = RunTestInChild(std::string("ShareDocumentsChild.") + name);
    EXPECT_EQ(child.exitStatus, 0) << name << "\n" << child.output;
    EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << name << "\n" << child.output;
  }
}

TEST_F(ShareUpload, OnlyAServerTheHostIsConfiguredForGetsTheModel) {
  const std::string origin = community().substr(0, community().size() - 1);  // "http://127.0.0.2:<port>"
  const std::string port = origin.substr(origin.rfind(':') + 1);
  const std::string elsewhere = "http://127.0.0.9:1/";
  struct Case {
    std::string platform;
    std::optional<std::string> url, forced, others;  // TQOLOER_URL (nullopt: the community), _FORCED_URL, _OTHER_URLS
    bool accepted;
  };
  const std::vector<Case> cases = {
      {community(), {}, {}, {}, true},
      {origin, {}, {}, {}, true},  // the same origin, written otherwise
      // The forced server and the listed ones are taken too; the list is separated by spaces.
      {community(), elsewhere, origin, {}, true},
      {community(), elsewhere, {}, "http://127.0.0.4:1/  " + origin + "/qolo/", true},
      // Any other origin is refused.
      {"http://127.0.0.3:" + port + "/", {}, {}, {}, false},
      {community() + "x", "HTTP://127.0.0.9:" + port + "/", {}, {}, false},  // the same port, another host
      {"http://127.0.0.2:" + std::to_string(std::stoi(port) + 1) + "/", {}, {}, {}, false},
      {"https://127.0.0.2:" + port + "/", {}, {}, {}, false},
      {"http://127.0.0.2:" + port + "@127.0.0.3:" + port + "/", {}, {}, {}, false},  // a user part
      {"http://127.0.0.2:" + port + ".example/", {}, {}, {}, false},
      {"javascript:alert(1)//" + community(), {}, {}, {}, false},
      {"127.0.0.2:" + port, {}, {}, {}, false},
      {community(), elsewhere, {}, "http://127.0.0.4:1/ " + elsewhere, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.platform + (c.forced ? " forced " + *c.forced : "") + (c.others ? " others " + *c.others : ""));
    ScopedEnv url("TQOLOER_URL", c.url ? *c.url : community());
    ScopedEnv forced("TQOLOER_FORCED_URL", c.forced);
    ScopedEnv others("TQOLOER_OTHER_URLS", c.others);
    KORFrmJournal::Clear();
    server().clearRequests();
    const std::size_t before = server().media().size();
    Start(Strings{"prd-bicycle"});
    StartUpload(c.platform, "1001", "model");
    if (c.accepted) {
      ASSERT_EQ(server().media().size(), before + 1) << Trace() << testing::PrintToString(Notices());
      EXPECT_EQ(PageCalls(), Strings{Done(server().media().back().id, "1001", "model")});
      EXPECT_TRUE(Notices().empty());
    } else {
      // Refused: told as a failed login, before anything was exported or sent anywhere.
      EXPECT_EQ(Notices(), Strings{Notice("ErrorLoginTitle", "ErrorLoginMessage")});
      EXPECT_TRUE(server().requests().empty()) << Trace();
      EXPECT_TRUE(PageCalls().empty());
      EXPECT_EQ(server().media().size(), before);
    }
    Notify("CancelShare=");
    ASSERT_TRUE(CommandEnds());
  }
}
