// The whole share flow over https: the devserver's CAS and community with a certificate made for
// the test, trusted only through KOR_HTTP_CA_FILE. Without it the flow stops at the sign-in,
// told as such, with the export kept; with it the model goes from the page's StartUpload to its
// "ContentCreated", and every cookie the servers set is for https only.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/web/KORCookieStore.h"
#include "tests/reliability/ReliabilityFixture.h"
#include "tests/support/TestCertificates.h"

namespace {
using Strings = std::vector<std::string>;
}  // namespace

class TlsShare : public ReliabilityTest {
 public:
  void SetUp() override {
    ASSERT_TRUE(_Certificates.ok()) << "the openssl command could not make the test certificates";
    ReliabilityTest::SetUp();
  }
  void Configure(devserver::Options& options) override {
    options.tlsCertFile = _Certificates.serverCertificate();
    options.tlsKeyFile = _Certificates.serverKey();
  }
  void TrustTestCa() {
    SetEnv("KOR_HTTP_CA_FILE", _Certificates.caFile());
    KORHttpSettingsValues values = ShortLimits();
    values.caFile = _Certificates.caFile();
    KORHttpSettings::Set(values);
  }

 private:
  TestCertificates _Certificates;
};

TEST_F(TlsShare, UntrustedServerStopsAtTheSignIn) {
  ASSERT_EQ(community().rfind("https://", 0), 0u) << community();
  Start(Strings{kModel});
  StartUpload(community(), "1001", "model");
  EXPECT_EQ(Notices(), Strings{Notice("ErrorLoginTitle", "ErrorLoginMessage")});
  EXPECT_TRUE(server().requests().empty()) << "refused in the handshake\n" << Trace();
  EXPECT_TRUE(std::filesystem::exists(Temp().path() / kModelFile));
  EXPECT_TRUE(Cancel());
}

TEST_F(TlsShare, WholeFlowOverHttps) {
  TrustTestCa();
  Start(Strings{kModel});
  ASSERT_EQ(Addresses().size(), 1u);
  EXPECT_EQ(Addresses()[0].rfind(community(), 0), 0u) << "the share page comes over https: " << Addresses()[0];
  StartUpload(community(), "1001", "model");
  ASSERT_EQ(server().media().size(), 1u) << Trace() << ShownNotice();
  EXPECT_EQ(Scripts(), (Strings{"uploadDone(\"" + server().media()[0].id + "\",\"1001\",\"model\");", ""}));
  EXPECT_GE(Count("/cas/login"), 1u) << Trace();
  EXPECT_EQ(Count("/api/index/tk"), 1u) << Trace();
  Notify("ContentCreated=" + PageEncode(R"({"success":true})"));
  EXPECT_TRUE(CommandEnds());
  EXPECT_EQ(ShownNotice(), "PublicationSucceededMessage: Information|Your content was shared with the community.");

  const auto cookies = KORCookieStore::List();
  ASSERT_FALSE(cookies.empty());
  for (const KORCookie& cookie : cookies) EXPECT_TRUE(cookie.secure) << cookie.name << " is for https only";
}
