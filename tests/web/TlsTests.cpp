/*
 * Checks that the client verifies TLS peers and that neither it nor the logon panel goes from
 * https down to http. Certificates are made in memory, handed to a local TLS server, and written
 * as PEM files where the client is meant to trust them. A helper puts the CA file into the shared
 * HTTP settings and makes one request, so each expectation combines a server certificate with a
 * trusted one. The redirect test adds a plain server that counts whatever reaches it.
 */
#include <gtest/gtest.h>

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <LUMPublishCommon/platform/KORHttpClient.h>
#include <LUMPublishCommon/platform/WebLogonPanel.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "host/web/KORHttpSettings.h"
#include "host/web/KORLogonCredentials.h"
#include "tests/support/BoundedWait.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestServers.h"
#include "tests/web/WebTestFixture.h"

namespace {

// Owns both objects; the free functions accept null, so a partly filled one can be destroyed. Keep
// it behind its unique_ptr, as a copy would free the same objects again.
struct Credential {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  ~Credential() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
};

// A self-signed certificate for one IP address.
std::unique_ptr<Credential> MakeCertificate(const char* ip) {
  auto c = std::make_unique<Credential>();
  c->key = EVP_RSA_gen(2048);
  c->cert = X509_new();
  // The field counts from zero: 2 means X.509 version 3, which extensions require.
  X509_set_version(c->cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(c->cert), 1);
  // Valid from a minute ago, so that a small clock difference does not matter, until an hour from
  // now.
  X509_gmtime_adj(X509_getm_notBefore(c->cert), -60);
  X509_gmtime_adj(X509_getm_notAfter(c->cert), 3600);
  X509_set_pubkey(c->cert, c->key);
  // This pointer belongs to the certificate and is not freed. Using the same name as issuer makes
  // the certificate self-issued.
  X509_NAME* name = X509_get_subject_name(c->cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(ip), -1, -1, 0);
  X509_set_issuer_name(c->cert, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, c->cert, c->cert, nullptr, nullptr, 0);
  // The address check reads subjectAltName, and CA:TRUE lets the certificate act as its own trust
  // anchor when it is given as the CA file.
  for (const std::string& ext : {std::string("subjectAltName=IP:") + ip, std::string("basicConstraints=critical,CA:TRUE")}) {
    const auto eq = ext.find('=');
    X509_EXTENSION* e = X509V3_EXT_conf(nullptr, &ctx, ext.substr(0, eq).c_str(), ext.substr(eq + 1).c_str());
    // The certificate takes a copy, so the extension is freed here; -1 appends it.
    X509_add_ext(c->cert, e, -1);
    X509_EXTENSION_free(e);
  }
  // Signing comes last because the signature covers all the fields set above; a later change would
  // make it invalid.
  X509_sign(c->cert, c->key, EVP_sha256());
  return c;
}

std::string WritePem(const TempDir& dir, const char* file, X509* cert) {
  const std::string path = (dir.path() / file).string();
  FILE* f = std::fopen(path.c_str(), "w");
  PEM_write_X509(f, cert);
  std::fclose(f);
  return path;
}

// Serves one GET over TLS with the given certificate on 127.0.0.1.
class TlsServer {
 public:
  // `downgradeTo`: an http address that /down and the logon page /cas/login redirect to.
  explicit TlsServer(const Credential& c, std::string downgradeTo = "") : _Server(c.cert, c.key) {
    // One request per connection, so that stopping does not wait for a kept-alive one.
    _Server.set_keep_alive_max_count(1);
    _Server.Get("/ok", [](const httplib::Request&, httplib::Response& r) { r.set_content("secure", "text/plain"); });
    // The pattern is a regular expression that matches either path.
    _Server.Get("/down|/cas/login", [downgradeTo](const httplib::Request&, httplib::Response& r) {
      r.set_redirect(downgradeTo, 302);
    });
    _Port = _Server.bind_to_any_port("127.0.0.1");
    _Thread = std::thread([this] { _Server.listen_after_bind(); });
    // EXPECT rather than ASSERT, since a fatal assertion returns from its function and cannot be
    // used in a constructor.
    EXPECT_TRUE(WaitUntil("the TLS server's start", [this] { return _Server.is_running(); }, std::chrono::seconds(10)));
  }
  ~TlsServer() {
    _Server.stop();
    _Thread.join();
  }
  std::string Url(const std::string& path = "/ok") const { return "https://127.0.0.1:" + std::to_string(_Port) + path; }

 private:
  httplib::SSLServer _Server;
  int _Port = 0;
  std::thread _Thread;
};

std::string GetWithCaFile(const std::string& address, const std::string& caFile) {
  // Starts from the environment's settings each time, so nothing but the CA file differs between
  // calls.
  KORHttpSettingsValues v = KORHttpSettings::FromEnvironment();
  v.caFile = caFile;
  KORHttpSettings::Set(v);
  KORHttpClient client(nullptr, 1, 1);
  char* body = nullptr;
  int length = 0;
  const int result = client.Get(address.c_str(), 1, &body, &length, nullptr);
  // Copied before the body is released. The marker below keeps a failed request apart from one
  // that brought an empty body.
  const std::string text(body ? body : "");
  ::operator delete(body);
  return result == 0 ? text : std::string("<failed>");
}

class TlsTest : public WebTest {};

TEST_F(TlsTest, PeerAndHostAreAlwaysVerifiedAndACaFileCanBeSet) {
  const auto right = MakeCertificate("127.0.0.1");
  const auto otherHost = MakeCertificate("127.0.0.2");
  ASSERT_TRUE(right->cert && otherHost->cert);
  TempDir dir;
  const std::string rightPem = WritePem(dir, "right.pem", right->cert);
  const std::string otherPem = WritePem(dir, "other.pem", otherHost->cert);
  {
    TlsServer server(*right);
    EXPECT_EQ(GetWithCaFile(server.Url(), ""), "<failed>");        // self-signed: the system does not trust it
    EXPECT_EQ(GetWithCaFile(server.Url(), otherPem), "<failed>");  // not issued by the trusted certificate
    EXPECT_EQ(GetWithCaFile(server.Url(), rightPem), "secure");
  }
  {
    TlsServer server(*otherHost);
    EXPECT_EQ(GetWithCaFile(server.Url(), otherPem), "<failed>");  // trusted, but issued for another host
  }
}

TEST_F(TlsTest, NothingFollowsARedirectFromHttpsDownToHttp) {
  const auto right = MakeCertificate("127.0.0.1");
  TempDir dir;
  const std::string rightPem = WritePem(dir, "right.pem", right->cert);
  // The same host over plain http: cookies and the form would travel in the clear.
  std::atomic<int> plainHits{0};
  // Declared after the counter, so the server and its threads are gone before the counter is.
  LoopbackHttpServer plain("127.0.0.1");
  plain.server().Get(".*", [&](const httplib::Request&, httplib::Response& r) {
    ++plainHits;
    // A client that did follow the redirect would find a logon form here and could go on to post
    // it; both the GET and the POST would be counted.
    r.set_content("<form method=post><input name=u><input type=password name=p></form>", "text/html");
  });
  plain.server().Post(".*", [&](const httplib::Request&, httplib::Response&) { ++plainHits; });
  plain.Start();
  TlsServer server(*right, plain.Url("/cas/login"));
  // This call also leaves rightPem in the settings, which are not changed again before the logon
  // below.
  EXPECT_EQ(GetWithCaFile(server.Url("/down"), rightPem), "<failed>");
  ScopedEnv u("KOR_LOGON_USER", "alice"), p("KOR_LOGON_PASSWORD", "secret");
  // With the name and password in the environment and the prompt off, the logon cannot wait for a
  // person. The switch is static, so it is turned on again afterwards.
  KORLogonCredentialSource::SetPromptAllowed(false);
  WebLogonPanel panel;
  EXPECT_NE(panel.LoginCas(server.Url("/cas/login?service=https://127.0.0.1/s").c_str(), nullptr, nullptr, nullptr), S_OK);
  KORLogonCredentialSource::SetPromptAllowed(true);
  // Zero means that not even a first GET went out in the clear, which the failed results alone
  // would not show.
  EXPECT_EQ(plainHits.load(), 0);
}

}  // namespace
