#pragma once
#include <string>

#include "tests/support/TempDir.h"

// A CA and a server certificate it issued for 127.0.0.1 and 127.0.0.2, made with the openssl
// command in a folder of their own when the object is built, gone with it. A certificate
// nobody else trusts: the keys never leave the test.
class TestCertificates {
 public:
  TestCertificates();

  bool ok() const { return _Ok; }
  std::string caFile() const { return (_Dir.path() / "ca.pem").string(); }
  std::string serverCertificate() const { return (_Dir.path() / "server.pem").string(); }
  std::string serverKey() const { return (_Dir.path() / "server.key").string(); }

 private:
  TempDir _Dir;
  bool _Ok = false;
};
