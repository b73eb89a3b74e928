/*
 * Loads the server's certificate and key into one OpenSSL context, from which accept makes a
 * session per connection and closeTls ends it. The certificate text is also kept in memory, so
 * that a trust store can be built from it later without reading the file again.
 */
#include "devserver/TlsContext.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace devserver {

namespace {

// Reports the oldest queued OpenSSL error and drops the rest, so that they cannot be mistaken for
// the cause of a later failure.
std::string lastError() {
  char text[256] = "unknown error";
  if (const unsigned long code = ERR_get_error()) ERR_error_string_n(code, text, sizeof text);
  ERR_clear_error();
  return text;
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read TLS certificate " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A value of 0 seconds means no timeout to the socket layer, so the calls would then block without
// limit.
void setSocketTimeouts(int socket, int seconds) {
  timeval timeout{seconds, 0};
  setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

}  // namespace

TlsContext::TlsContext(const std::string& certificateFile, const std::string& keyFile)
    : _CertificatePem(readText(certificateFile)) {
  _Context = SSL_CTX_new(TLS_server_method());
  if (!_Context) throw std::runtime_error("TLS: " + lastError());
  SSL_CTX_set_min_proto_version(_Context, TLS1_2_VERSION);
  if (SSL_CTX_use_certificate_chain_file(_Context, certificateFile.c_str()) != 1) {
    // The context is freed by hand because the destructor does not run when a constructor throws.
    const std::string why = lastError();
    SSL_CTX_free(_Context);
    throw std::runtime_error("TLS certificate " + certificateFile + ": " + why);
  }
  if (SSL_CTX_use_PrivateKey_file(_Context, keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_check_private_key(_Context) != 1) {
    const std::string why = lastError();
    SSL_CTX_free(_Context);
    throw std::runtime_error("TLS key " + keyFile + ": " + why);
  }
}

TlsContext::~TlsContext() { SSL_CTX_free(_Context); }

SSL* TlsContext::accept(int socket, int timeoutSec) const {
  SSL* session = SSL_new(_Context);
  if (!session) return nullptr;
  // A client that connects and says nothing must not hold a worker for longer than a read would.
  setSocketTimeouts(socket, timeoutSec);
  // The session does not take over the socket: SSL_free leaves it open, so closing it stays with
  // the caller.
  SSL_set_fd(session, socket);
  if (SSL_accept(session) != 1) {
    ERR_clear_error();
    SSL_free(session);
    return nullptr;
  }
  return session;
}

X509_STORE* TlsContext::storeTrustingOwnCertificate() const {
  X509_STORE* store = X509_STORE_new();
  BIO* pem = BIO_new_mem_buf(_CertificatePem.data(), static_cast<int>(_CertificatePem.size()));
  // Reads just the first certificate of the PEM text, so any chain after it stays out of the
  // store.
  X509* own = pem ? PEM_read_bio_X509(pem, nullptr, nullptr, nullptr) : nullptr;
  if (store && own) X509_STORE_add_cert(store, own);
  // The server's own certificate is the trust anchor, whoever issued it.
  if (store) X509_STORE_set_flags(store, X509_V_FLAG_PARTIAL_CHAIN);
  // The store holds its own reference to the certificate, so this one must be given up.
  X509_free(own);
  BIO_free(pem);
  return store;
}

void closeTls(SSL* session, bool tellPeer) {
  if (!session) return;
  if (tellPeer) SSL_shutdown(session);
  // The error queue belongs to the thread, and leftovers could distort SSL_get_error for the next
  // session handled there.
  ERR_clear_error();
  SSL_free(session);
}

}  // namespace devserver
