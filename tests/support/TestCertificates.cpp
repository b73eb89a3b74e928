/*
 * Builds a CA and a server certificate signed by it by running the openssl tool three times in one
 * temporary folder. Each run works in that folder, and the last one needs the files the first two
 * left there, so the order is fixed and the first failure ends the chain. The outcome stays in a
 * flag for the test to check.
 */
#include "tests/support/TestCertificates.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <vector>

#include "tests/support/BoundedWait.h"

namespace {

// Runs openssl with these arguments in `dir`, its output discarded; true when it succeeded.
bool Openssl(const std::string& dir, std::vector<std::string> args) {
  args.insert(args.begin(), "openssl");
  std::vector<char*> argv;
  // argv points into the strings of args, so args must not change from here until the child is
  // spawned.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The folder changes in the child alone: relative file names resolve in dir, and the test
  // process stays where it is.
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t child = -1;
  const int spawned = posix_spawnp(&child, "openssl", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  return WaitForExit(child, std::chrono::seconds(30)).exitStatus == 0;
}

}  // namespace

TestCertificates::TestCertificates() {
  const std::string dir = _Dir.str();
  // Clients match an IP address against subjectAltName, not the CN, so both loopback addresses are
  // listed.
  _Dir.write("san.ext", "subjectAltName=IP:127.0.0.1,IP:127.0.0.2\nbasicConstraints=CA:FALSE\n");
  // EC keys: made in milliseconds, where RSA keys take a noticeable part of a test.
  _Ok = Openssl(dir, {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days", "2",
                      "-subj", "/CN=Test CA", "-keyout", "ca.key", "-out", "ca.pem"}) &&
        Openssl(dir, {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-subj", "/CN=devserver",
                      "-keyout", "server.key", "-out", "server.csr"}) &&
        Openssl(dir, {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-set_serial", "1",
                      "-days", "2", "-extfile", "san.ext", "-out", "server.pem"});
}
