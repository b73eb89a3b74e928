#pragma once
#include <memory>
#include <string>

using SSL = struct ssl_st;
using SSL_CTX = struct ssl_ctx_st;
using X509_STORE = struct x509_store_st;

namespace devserver {

// The server side of https: a certificate (PEM, the server's first, any chain after it) and its
// private key, loaded once and shared by both roles.
class TlsContext {
 public:
  // Throws std::runtime_error naming the file when the certificate or the key cannot be used.
  TlsContext(const std::string& certificateFile, const std::string& keyFile);
  ~TlsContext();
  TlsContext(const TlsContext&) = delete;
  TlsContext& operator=(const TlsContext&) = delete;

  // The TLS session of an accepted connection after a completed handshake, or null (the peer
  // refused the certificate, spoke plain HTTP, or stayed silent for `timeoutSec`).
  SSL* accept(int socket, int timeoutSec) const;
  // A trust store holding exactly the certificate this server presents, for the server's own
  // clients (the community asking CAS). The caller owns it.
  X509_STORE* storeTrustingOwnCertificate() const;

 private:
  SSL_CTX* _Context = nullptr;
  std::string _CertificatePem;
};

// Ends a TLS session of `TlsContext::accept` (null: nothing to do); `tellPeer` sends the closing
// alert, which a dropped connection must not.
void closeTls(SSL* session, bool tellPeer);

}  // namespace devserver
