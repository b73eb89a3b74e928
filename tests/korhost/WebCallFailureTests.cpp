// Every failure of a single call ends in a sentence a person can act on, a non-zero exit status
// and nothing created on the server.
#include <signal.h>

#include <filesystem>
#include <functional>

#include <gmock/gmock.h>

#include "tests/korhost/KorhostFixture.h"

using testing::HasSubstr;

namespace {

// Used as the key of the faults below, so it has to match the request path that an upload sends,
// with its leading slash.
constexpr const char* kAddMedia = "/api/media/addmedia/include_documents/true";

// One row of the table. The members are functions of the fixture because file paths and server
// addresses differ from run to run; they are called only when the row's turn comes.
struct FailureCase {
  const char* name;
  std::function<std::vector<std::string>(KorhostTest&)> arguments;
  std::function<KorhostEnv(KorhostTest&)> env;
  std::function<void(devserver::DevServer&)> fault;
  std::function<std::string(KorhostTest&)> sentence;
  int exitStatus;
};

// Writes a five-byte file and names it in the command line. The extension comes from the caller,
// so a row can change the file type and nothing else.
std::vector<std::string> UploadOf(KorhostTest& t, const std::string& name) {
  return {"upload", t.dir().write(name, "solid"), "--community", "1001"};
}

// The kvmd limit of 20 MB (10^6 bytes each) is set by the configuration of the oversized case's fixture.
class KorhostFailureTest : public KorhostTest {
 public:
  // These settings hold for every row, not only the oversized one. Only kvmd and pdf are listed,
  // which is why part.xyz is a type the server does not accept.
  void Configure(devserver::Options& options) override {
    options.configFile = dir().write("config.json", R"({"mediaTypes":[
      {"type":"3d_model","extensions":["kvmd"],"maxsize":20000000},
      {"type":"document","extensions":["pdf"],"maxsize":104857600}]})");
  }
};

TEST_F(KorhostFailureTest, EachFailureIsASentenceAndLeavesNothingBehind) {
  const auto upload = [](KorhostTest& t) { return UploadOf(t, "part.kvmd"); };
  const auto none = [](KorhostTest&) { return KorhostEnv{}; };
  const auto noFault = [](devserver::DevServer&) {};
  const std::vector<FailureCase> cases = {
      {"dead community server", upload, [](KorhostTest&) { return KorhostEnv{{"TQOLOER_URL", "http://127.0.0.2:1/"}}; },
       noFault, [](KorhostTest&) { return "cannot connect to http://127.0.0.2:1/ (connection refused)"; }, 1},
      {"dead CAS server", upload, [](KorhostTest&) { return KorhostEnv{{"TQOLOER_CAS_URL", "http://127.0.0.1:1"}}; },
       noFault, [](KorhostTest&) { return "cannot connect to http://127.0.0.1:1/ (connection refused)"; }, 1},
      {"wrong password", upload, [](KorhostTest&) { return KorhostEnv{{"KOR_LOGON_PASSWORD", "not-the-password"}}; },
       noFault,
       [](KorhostTest&) {
         return "the CAS server refused the user name or password of demo (it says: \"Invalid credentials.\"); check "
                "KOR_LOGON_USER and KOR_LOGON_PASSWORD";
       },
       1},
      {"no credentials", upload, [](KorhostTest&) { return KorhostEnv{{"KOR_LOGON_USER", std::nullopt}}; }, noFault,
       [](KorhostTest&) { return "no user name and password for the CAS logon: set KOR_LOGON_USER and KOR_LOGON_PASSWORD"; },
       1},
      {"no CAS address and a community that sends nowhere", upload,
       [](KorhostTest&) { return KorhostEnv{{"TQOLOER_CAS_URL", std::nullopt}, {"TQOLOER_URL", "http://127.0.0.2:1/"}}; },
       noFault, [](KorhostTest&) { return "TQOLOER_CAS_URL is not set, and the community server did not send"; }, 2},
      {"no community address", upload, [](KorhostTest&) { return KorhostEnv{{"TQOLOER_URL", ""}}; }, noFault,
       [](KorhostTest&) { return "TQOLOER_URL is not set"; }, 2},
      {"oversized file",
       [](KorhostTest& t) {
         const std::string path = t.dir().write("assembly.kvmd", "");
         std::filesystem::resize_file(path, 31400000);
         return std::vector<std::string>{"upload", path, "--community", "1001"};
       },
       none, noFault,
       [](KorhostTest&) { return "the server accepts kvmd files up to 20 MB; this one is 31.4 MB"; }, 1},
      {"type not accepted", [](KorhostTest& t) { return UploadOf(t, "part.xyz"); }, none, noFault,
       [](KorhostTest&) { return "the server does not accept .xyz files (korhost types lists what it accepts)"; }, 1},
      {"missing file", [](KorhostTest& t) { return std::vector<std::string>{"upload", t.dir().str() + "/gone.kvmd", "--community", "1001"}; },
       none, noFault, [](KorhostTest& t) { return "FILE: File does not exist: " + t.dir().str() + "/gone.kvmd"; }, 2},
      {"server refuses the upload", upload, none,
       [](devserver::DevServer& s) {
         devserver::Fault f;
         f.errorCode = "E42";
         f.errorMsg = "Community is read-only";
         s.setFault(kAddMedia, f);
       },
       [](KorhostTest&) { return "the community server refused the upload: \"Community is read-only\""; }, 1},
      {"connection lost during the upload", upload, none,
       [](devserver::DevServer& s) {
         devserver::Fault f;
         f.dropMidBody = true;
         s.setFault(kAddMedia, f);
       },
       [](KorhostTest& t) { return "the upload got no answer (the connection to " + t.server().communityUrl() + " broke off"; },
       1},
      {"edit refused", [](KorhostTest&) { return std::vector<std::string>{"edit", "4711", "--community", "1001", "--type", "3d_model", "--title", "Bike", "--description", ""}; },
       none,
       [](devserver::DevServer& s) {
         devserver::Fault f;
         f.status = 404;
         s.setFault("/api/media/editmedia", f);
       },
       [](KorhostTest& t) {
         return "the edit of media 4711 failed: the community server " + t.server().communityUrl() +
                " answered HTTP 404 to POST " + t.server().communityUrl() + "api/media/editmedia";
       },
       1},
      // The server refuses an unknown community with status 200 and its refusal in the body.
      {"edit of an unknown community",
       [](KorhostTest&) {
         return std::vector<std::string>{"edit",     "4711", "--community",   "9999", "--type",
                                         "3d_model", "--title", "Bike", "--description", ""};
       },
       none, noFault,
       [](KorhostTest&) { return "the community server refused the edit of media 4711: \"Unknown community\""; }, 1},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    server().clearFaults();
    c.fault(server());
    const KorhostRun run = Run(c.arguments(*this), c.env(*this));
    EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
    EXPECT_THAT(run.err, HasSubstr("korhost: error: " + c.sentence(*this))) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(server().media().empty());
  }
}

// Uses KorhostTest and not KorhostFailureTest: under the 20 MB limit configured there, this file
// would be refused for its size and no upload would be running to interrupt.
TEST_F(KorhostTest, CtrlCCancelsARunningUploadAndTheServerCreatesNothing) {
  // The server takes none of the body, so the upload is surely still running when Ctrl-C comes.
  devserver::Fault stall;
  stall.neverAnswer = true;
  server().setFault(kAddMedia, stall);
  // 64 * 2^20 = 67,108,864 bytes.
  const std::string file = dir().write("big.kvmd", std::string(64u << 20, 'b'));
  bool interrupted = false;
  const KorhostRun run = Run({"upload", file, "--community", "1001"}, {}, [&](const std::string& err, int pid) {
    // The blank after "upload" matters: the line "korhost: uploading ..." names the file before
    // the transfer, while "korhost: upload ..." reports progress. The callback can run again with
    // more output, and the flag keeps it to one signal.
    if (!interrupted && err.find("korhost: upload ") != std::string::npos) {
      interrupted = true;
      kill(pid, SIGINT);
    }
  });
  // Without the signal the checks below would judge some other ending of the run, so the test
  // stops here and shows the journal.
  ASSERT_TRUE(interrupted) << run.err;
  // 130 is the shell's convention for an end by Ctrl-C: 128 plus 2, the number of SIGINT.
  EXPECT_EQ(run.exitStatus, 130) << run.err;
  EXPECT_THAT(run.err, HasSubstr("korhost: error: the upload was cancelled; the server created nothing\n"));
  EXPECT_EQ(run.out, "");
  // Asked of the server itself, so the claim in the sentence above is checked and not only its
  // wording.
  EXPECT_TRUE(server().media().empty());
}

}  // namespace
