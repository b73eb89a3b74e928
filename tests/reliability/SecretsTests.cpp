// The whole share flow with every record on (the HTTP journal, the frame's journal, the
// devserver's log, the test's output) and the host's home and temporary folders pointed at
// folders of the test: neither the password, nor the CAS ticket-granting cookie, nor the
// service ticket, nor the session token, nor any other cookie value appears in any of them, in
// any file the host wrote, or in any file the process holds open. The session lives in memory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "host/frame/window/KORFrmJournal.h"
#include "host/web/KORCookieStore.h"
#include "host/web/KORHttpJournal.h"
#include "tests/reliability/ProcessUsage.h"
#include "tests/reliability/ReliabilityFixture.h"

namespace {

using Strings = std::vector<std::string>;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

using NamedBytes = std::vector<std::pair<std::string, std::string>>;

// The regular files this process holds open now, with their bytes (its binary and libraries
// are mapped, not open).
NamedBytes OpenRegularFiles() {
  NamedBytes files;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const auto target = std::filesystem::read_symlink(entry.path(), error);
    if (!error && std::filesystem::is_regular_file(target, error) && std::filesystem::file_size(target, error) < (64u << 20))
      if (!error) files.emplace_back(target.string(), ReadFile(target));
  }
  return files;
}

}  // namespace

class Secrets : public ReliabilityTest {
 public:
  void SetUp() override {
    ReliabilityTest::SetUp();
    SetEnv("HOME", _Home.str());
    SetEnv("TMPDIR", _Tmp.str());
    KORFrmJournal::SetSink([this](const KORFrmJournal::Entry& e) { _Records += KORFrmJournal::Describe(e) + "\n"; });
    KORHttpJournal::SetObserver([this](const KORHttpExchange& e) {
      _Records += e.method + " " + e.address + " " + e.finalAddress + " " + std::to_string(e.status) + " " + e.error + "\n";
    });
  }
  void TearDown() override {
    KORFrmJournal::SetSink({});
    ReliabilityTest::TearDown();
  }
  void Configure(devserver::Options& options) override {
    auto fixtureLog = options.log;
    options.log = [this, fixtureLog](const std::string& line) {
      std::lock_guard lock(_LogMutex);
      _ServerLog += line + "\n";
      fixtureLog(line);
    };
  }

 protected:
  TempDir _Home, _Tmp;
  std::string _Records;
  std::mutex _LogMutex;
  std::string _ServerLog;
};

TEST_F(Secrets, NoSecretInAnyRecordOrFile) {
  // A model and a document, each to the page's "ContentCreated".
  for (const char* selection : {kModel, kDocument}) {
    Start(Strings{selection});
    StartUpload(community(), "1001", selection == kModel ? "model" : "document");
    Notify("ContentCreated=" + PageEncode(R"({"success":true})"));
    ASSERT_TRUE(CommandEnds());
  }
  ASSERT_EQ(server().media().size(), 2u) << Trace() << ShownNotice();
  NamedBytes files = OpenRegularFiles();

  Strings secrets{password(), server().tokenOfUser(kUser)};
  bool granting = false;
  for (const KORCookie& cookie : KORCookieStore::List()) {
    secrets.push_back(cookie.value);
    granting = granting || (cookie.name == "CASTGC" && !cookie.value.empty());
  }
  ASSERT_TRUE(granting) << "the flow logged in through CAS";
  for (const auto& request : server().requests())
    if (const auto at = request.target.find("ticket=ST-"); at != std::string::npos)
      secrets.push_back(request.target.substr(at + 7, request.target.find('&', at) - at - 7));
  ASSERT_GE(secrets.size(), 5u) << "password, token, two cookies and a service ticket at least";

  std::string records = _Records + testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  testing::internal::CaptureStdout();  // the fixture reads them again
  testing::internal::CaptureStderr();
  std::cout << records;
  {
    std::lock_guard lock(_LogMutex);
    records += _ServerLog;
  }
  ASSERT_NE(records.find("api/index/tk"), std::string::npos) << "the records saw the flow";

  for (const std::filesystem::path& folder : {Temp().path(), _Home.path(), _Tmp.path()})
    for (const std::string& name : FilesUnder(folder)) files.emplace_back((folder / name).string(), ReadFile(folder / name));
  ASSERT_TRUE(std::filesystem::exists(Temp().path() / kModelFile));

  for (const std::string& secret : secrets) {
    ASSERT_GE(secret.size(), 8u);
    EXPECT_EQ(records.find(secret), std::string::npos) << "a secret in the records";
    for (const auto& [name, bytes] : files) EXPECT_EQ(bytes.find(secret), std::string::npos) << "a secret in " << name;
  }
  // The host keeps its session in memory: nothing in its home or temporary folder.
  EXPECT_EQ(FilesUnder(_Home.path()), Strings{});
  EXPECT_EQ(FilesUnder(_Tmp.path()), Strings{});
}
