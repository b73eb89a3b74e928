// The devserver over https with a certificate made for the test: the host trusts it only through
// KOR_HTTP_CA_FILE, the login, the extension fetch and an upload work end to end over TLS, and
// cookies set over https never travel over http.
#include <fstream>
#include <iterator>
#include <new>
#include <optional>

#include <gtest/gtest.h>

#include <LUMPublishCommon/platform/KORHttpClient.h>
#include <LUMPublishCommon/platform/KORSysGetCookie.h>

#include "LUMPublishCommon/webclient/KORLUMQoLoServices.h"
#include "host/web/KORCookieStore.h"
#include "host/web/KORHttpSettings.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCertificates.h"
#include "tests/webclient/WebClientFixture.h"

namespace {

class TlsTest : public WebClientTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(_Certificates.ok()) << "the openssl command could not make the test certificates";
    WebClientTest::SetUp();
  }
  void Configure(devserver::Options& options) override {
    options.tlsCertFile = _Certificates.serverCertificate();
    options.tlsKeyFile = _Certificates.serverKey();
  }
  void TrustCaFile(const std::string& file) {
    SetEnv("KOR_HTTP_CA_FILE", file);
    KORHttpSettings::Reset();
  }
  const TestCertificates& certificates() const { return _Certificates; }

 private:
  TestCertificates _Certificates;
};

// A GET through the host's client; the answer itself does not matter here.
void HostGet(const std::string& address) {
  KORHttpClient client(nullptr, 1, 1);
  char* body = nullptr;
  int length = 0;
  client.Get(address.c_str(), 1, &body, &length, nullptr);
  ::operator delete(body);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST_F(TlsTest, HostTrustsTheCertificateOnlyThroughTheCaFile) {
  ASSERT_EQ(community().rfind("https://127.0.0.2:", 0), 0u) << community();
  ASSERT_EQ(server().casUrl().rfind("https://127.0.0.1:", 0), 0u) << server().casUrl();
  const TestCertificates otherCa;
  ASSERT_TRUE(otherCa.ok());
  struct Case {
    const char* label;
    std::optional<std::string> caFile;
    HRESULT expected;
  };
  const Case cases[] = {
      {"default trust: the test CA is unknown", std::nullopt, E_FAIL},
      {"a CA file of another CA", otherCa.caFile(), E_FAIL},
      {"the CA that issued the certificate", certificates().caFile(), S_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.caFile) TrustCaFile(*c.caFile);
    server().clearRequests();
    KORLUMQoLoServices client(KORUnicodeString(community().c_str()), nullptr);
    EXPECT_EQ(client.Login(1), c.expected) << Trace();
    // A refused certificate ends the connection in the handshake: no request reaches a handler.
    if (c.expected < 0) {
      EXPECT_EQ(server().requests().size(), 0u) << Trace();
    }
  }
}

TEST_F(TlsTest, LoginExtensionsAndUploadRunOverHttps) {
  TrustCaFile(certificates().caFile());
  KORLUMQoLoServices client(KORUnicodeString(community().c_str()), nullptr);
  ASSERT_EQ(client.Login(1), S_OK) << Trace();
  EXPECT_EQ(Count("/cas/login"), 2u) << "the panel's form and its submission\n" << Trace();
  EXPECT_EQ(Count("/cas/serviceValidate"), 1u) << "the community validated the ticket over https\n" << Trace();

  KORUnicodeString mediaType;
  int limit = 0;
  ASSERT_EQ(client.GetInfoFromExtension("kvmd", mediaType, limit), S_OK) << Trace();
  EXPECT_EQ(mediaType, KORUnicodeString("3d_model"));
  EXPECT_EQ(Count("/api/media/getsupportedfileextensionspertype"), 1u) << Trace();

  TempDir dir;
  const std::string fileBytes("solid\r\n\0over tls\xff", 18);
  const std::string path = dir.write("part.kvmd", fileBytes);
  KORUnicodeString id, type, message;
  ASSERT_EQ(client.AddMediaSync("1001", path.c_str(), "Over TLS", "D", "model", id, type, message), S_OK) << Trace();
  const auto media = server().media();
  ASSERT_EQ(media.size(), 1u);
  EXPECT_EQ(id.Utf8(), media[0].id);
  EXPECT_EQ(ReadFile(media[0].storedPath), fileBytes);
}

TEST_F(TlsTest, CookiesSetOverHttpsAreSecureAndStayOffHttp) {
  TrustCaFile(certificates().caFile());
  LogOnThroughPanel();
  std::optional<KORCookie> ticketGranting, session;
  for (const KORCookie& cookie : KORCookieStore::List()) {
    if (cookie.name == "CASTGC") ticketGranting = cookie;
    if (cookie.name == "QOLOSESSION") session = cookie;
  }
  ASSERT_TRUE(ticketGranting && session);
  EXPECT_TRUE(ticketGranting->secure);
  EXPECT_TRUE(session->secure);

  // The module's cookie lookup hands CASTGC out for the https address only.
  const auto casCookie = [](const std::string& address) {
    char* value = nullptr;
    KORSysGetCookie(address.c_str(), "CASTGC", &value, 0);
    const bool found = value != nullptr;
    delete[] value;
    return found;
  };
  EXPECT_TRUE(casCookie(server().casUrl() + "cas/login"));
  EXPECT_FALSE(casCookie("http://127.0.0.1/cas/login"));

  // A plain-http community on the same host (cookies do not tell ports apart, only the scheme
  // does) gets no cookie; the https one gets its session. The transfer engine counts plain http
  // to 127.0.0.1 itself as secure, as browsers count loopback, so the community's host shows it.
  devserver::Options plainOptions;
  plainOptions.users = {{kUser, password()}};
  devserver::DevServer plain(plainOptions);
  ASSERT_EQ(plain.communityUrl().rfind("http://127.0.0.2:", 0), 0u);
  HostGet(plain.communityUrl() + "api/index/tk");
  HostGet(community() + "api/index/tk");

  ASSERT_EQ(plain.requests().size(), 1u);
  EXPECT_EQ(HeaderValue(plain.requests()[0], "Cookie").find("QOLOSESSION"), std::string::npos)
      << "a Secure cookie went over http";
  const auto secureRequests = server().requests();
  ASSERT_EQ(secureRequests.size(), 1u) << Trace();
  EXPECT_NE(HeaderValue(secureRequests[0], "Cookie").find("QOLOSESSION=" + session->value), std::string::npos)
      << "over https the session goes back to the community";
}
