// The sign-in korhost login keeps: later commands take it without a password, a CAS server that
// no longer accepts it gets a new one (or a script is told), logout ends it at the CAS server,
// and what is kept is the CAS server's cookie alone, in a file only the person can read.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "tests/devserver/CurlSession.h"
#include "tests/korhost/KorhostFixture.h"

using testing::HasSubstr;

namespace {

const std::string kBicycle = std::string(LUM_SOURCE_DIR) + "/resources/products/bicycle.json";

class KorhostSignInTest : public KorhostTest {
 public:
  std::filesystem::path KeptFile() const { return dir().path() / "state" / "korhost" / "sign-in.json"; }
  nlohmann::json Kept() const {
    std::ifstream in(KeptFile());
    return nlohmann::json::parse(in, nullptr, false);
  }
  std::string KeptCookie() const { return Kept()["sign_ins"][0]["cookie"]["value"].get<std::string>(); }
  // The environment of a script with no password anywhere.
  KorhostEnv NoPassword() const { return {{"KOR_LOGON_PASSWORD", std::nullopt}, {"KORTemp", dir().str()}}; }
  // Whether the CAS server still takes the ticket-granting cookie: a login with it goes straight
  // back to the service with a ticket instead of showing the form.
  bool CasAccepts(const std::string& cookie) {
    devserver_test::CurlSession session;
    const auto answer = session.get(server().casUrl() + "cas/login?service=" + server().communityUrl() +
                                        "api/passport/login",
                                    false, {"Cookie: CASTGC=" + cookie});
    return answer.status == 302 && answer.header("Location").value_or("").find("ticket=") != std::string::npos;
  }
  mode_t Mode(const std::filesystem::path& path) const {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
  }
  // Every file under the test's folder (config, state, exports) holding the text.
  std::vector<std::string> FilesHolding(const std::string& text) const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir().path())) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (bytes.find(text) != std::string::npos) found.push_back(entry.path().string());
    }
    return found;
  }
};

TEST_F(KorhostSignInTest, OneLoginServesTwoSharesWithoutAPassword) {
  const KorhostRun login = Run({"login"});
  ASSERT_EQ(login.exitStatus, 0) << login.err;
  EXPECT_EQ(login.out, "logged in to " + server().communityUrl() + "\n");
  EXPECT_THAT(login.err, HasSubstr("the sign-in is kept in "));
  EXPECT_EQ(Mode(KeptFile()), 0600u);
  EXPECT_EQ(Mode(KeptFile().parent_path()), 0700u);
  const nlohmann::json kept = Kept();
  ASSERT_EQ(kept["sign_ins"].size(), 1u) << kept.dump();
  EXPECT_EQ(kept["sign_ins"][0]["cas_server"], server().casUrl());
  EXPECT_EQ(kept["sign_ins"][0]["user"], kUser);
  EXPECT_EQ(kept["sign_ins"][0]["cookie"]["name"], "CASTGC");
  EXPECT_EQ(kept["sign_ins"][0]["cookie"]["domain"], "127.0.0.1") << "the CAS server's host alone";

  const auto formsSent = [&] {
    size_t posts = 0;
    for (const auto& request : server().requests()) posts += request.method == "POST" && request.path == "/cas/login";
    return posts;
  };
  const size_t forms = formsSent();
  for (int share = 0; share < 2; ++share) {
    const KorhostRun run = Run({"-q", "share", kBicycle, "--select", "City bicycle", "--content-type", "3d_model"},
                               NoPassword());
    ASSERT_EQ(run.exitStatus, 0) << run.err;
  }
  EXPECT_EQ(server().media().size(), 2u);
  // No login form was sent for them: the CAS server sent each back to the service with a ticket.
  EXPECT_EQ(formsSent(), forms);
  EXPECT_EQ(KeptCookie(), kept["sign_ins"][0]["cookie"]["value"]) << "the same session, not a new one";
  EXPECT_EQ(FilesHolding(password()), std::vector<std::string>{}) << "the password is on disk";

  const KorhostRun status = Run({"login", "--status"}, NoPassword());
  EXPECT_EQ(status.exitStatus, 0) << status.err;
  EXPECT_THAT(status.out, HasSubstr("signed in as demo at the CAS server " + server().casUrl() + " since "));
  EXPECT_THAT(status.out, HasSubstr(", for " + server().communityUrl() + "\n"));
  EXPECT_THAT(status.out, HasSubstr("which only you can read"));
  const KorhostRun json = Run({"login", "--status", "--json"}, NoPassword());
  const nlohmann::json result = nlohmann::json::parse(json.out, nullptr, false);
  ASSERT_TRUE(result.is_object()) << "one JSON object and nothing else: " << json.out;
  EXPECT_EQ(result["user"], kUser);
  EXPECT_EQ(result["cas_server"], server().casUrl());
}

TEST_F(KorhostSignInTest, AKeptSignInTheCasNoLongerAcceptsIsToldOrReplaced) {
  ASSERT_EQ(Run({"login"}).exitStatus, 0);
  const std::string old = KeptCookie();
  // The session ends at the CAS server behind korhost's back (it expired, or was ended elsewhere).
  devserver_test::CurlSession session;
  session.get(server().casUrl() + "cas/logout", false, {"Cookie: CASTGC=" + old});
  ASSERT_FALSE(CasAccepts(old));

  const std::string file = dir().write("part.kvmd", "solid");
  const KorhostRun script = Run({"upload", file, "--community", "1001"}, NoPassword());
  EXPECT_EQ(script.exitStatus, 1);
  EXPECT_THAT(script.err, HasSubstr("korhost: error: the CAS server no longer accepts the sign-in kept for demo since "));
  EXPECT_THAT(script.err, HasSubstr("run korhost login"));
  EXPECT_TRUE(server().media().empty());
  EXPECT_EQ(KeptCookie(), old);

  // With a password at hand korhost signs in again and keeps the new session in place of the old.
  const KorhostRun again = Run({"upload", file, "--community", "1001"});
  EXPECT_EQ(again.exitStatus, 0) << again.err;
  EXPECT_THAT(again.err, HasSubstr("the new sign-in is kept in its place"));
  EXPECT_NE(KeptCookie(), old);
  EXPECT_TRUE(CasAccepts(KeptCookie()));
  EXPECT_EQ(Run({"upload", file, "--community", "1001"}, NoPassword()).exitStatus, 0);
}

TEST_F(KorhostSignInTest, LogoutEndsTheSessionAtTheCasAndForgetsIt) {
  ASSERT_EQ(Run({"login"}).exitStatus, 0);
  const std::string cookie = KeptCookie();
  ASSERT_TRUE(CasAccepts(cookie));

  // No server in effect: the one sign-in kept is the one that ends.
  KorhostEnv noServers = NoPassword();
  noServers.emplace("TQOLOER_URL", std::nullopt);
  noServers.emplace("TQOLOER_CAS_URL", std::nullopt);
  const KorhostRun logout = Run({"logout"}, noServers);
  EXPECT_EQ(logout.exitStatus, 0) << logout.err;
  EXPECT_EQ(logout.out, "signed out of the CAS server " + server().casUrl() + " (demo); the kept sign-in is removed\n");
  EXPECT_FALSE(CasAccepts(cookie)) << "the old cookie still opens a session at the CAS server";
  EXPECT_FALSE(std::filesystem::exists(KeptFile()));

  const KorhostRun status = Run({"login", "--status"}, NoPassword());
  EXPECT_EQ(status.exitStatus, 1);
  EXPECT_THAT(status.out, HasSubstr("no sign-in is kept for the CAS server " + server().casUrl()));
  const KorhostRun twice = Run({"logout"}, NoPassword());
  EXPECT_EQ(twice.exitStatus, 0);
  EXPECT_EQ(twice.out, "no sign-in is kept for the CAS server " + server().casUrl() + "\n");
  EXPECT_EQ(Run({"types"}, NoPassword()).exitStatus, 1) << "signed out, a script without a password is refused";
}

// A kept file others could read may have been read or written by them: it is not taken.
TEST_F(KorhostSignInTest, AFileOthersCanReadIsNotTaken) {
  ASSERT_EQ(Run({"login"}).exitStatus, 0);
  std::filesystem::permissions(KeptFile(), std::filesystem::perms::others_read, std::filesystem::perm_options::add);
  const KorhostRun status = Run({"login", "--status"});
  EXPECT_EQ(status.exitStatus, 1);
  EXPECT_THAT(status.err, HasSubstr("can be read or written by others (mode 0604); korhost does not use it"));
  const KorhostRun types = Run({"types"}, NoPassword());
  EXPECT_EQ(types.exitStatus, 1);
  EXPECT_THAT(types.err, HasSubstr("korhost does not use it"));
  // A new login writes a file of its own, private again.
  EXPECT_EQ(Run({"login"}).exitStatus, 0);
  EXPECT_EQ(Mode(KeptFile()), 0600u);
  EXPECT_EQ(Run({"types"}, NoPassword()).exitStatus, 0);
}

}  // namespace
