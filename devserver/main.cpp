// devserver: the CAS login server and the community server on loopback, until SIGINT or SIGTERM.
#include <signal.h>

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>
#include <mutex>
#include <optional>

#include "devserver/DevServer.h"
#include "devserver/UsersFile.h"

namespace {
// A variable that is set but empty counts as not set.
std::optional<std::string> envPassword() {
  const char* value = std::getenv("KOR_DEVSERVER_PASSWORD");
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}
}  // namespace

// Returns 0 after a stop signal, 1 when the server fails with an exception and 2 when the users
// are missing or malformed. Options that do not parse end the program earlier, with the parser's
// own code.
int main(int argc, char** argv) {
  CLI::App app{"Development server: a CAS login server on 127.0.0.1 and a community server on 127.0.0.2"};
  std::vector<std::string> userSpecs;
  std::string usersFile;
  devserver::Options options;
  app.add_option("--user", userSpecs,
                 "NAME:PASSWORD of a CAS user (repeatable); NAME alone takes KOR_DEVSERVER_PASSWORD");
  app.add_option("--users-file", usersFile, "file with one NAME:PASSWORD per line")->check(CLI::ExistingFile);
  app.add_option("--data-dir", options.dataDir, "folder for uploaded media (default: a temporary folder)");
  app.add_option("--config", options.configFile, "JSON file with media types, limits and communities")
      ->check(CLI::ExistingFile);
  app.add_option("--cas-port", options.casPort, "CAS port on 127.0.0.1 (0: any free port)")->check(CLI::Range(0, 65535));
  app.add_option("--community-port", options.communityPort, "community port on 127.0.0.2 (0: any free port)")
      ->check(CLI::Range(0, 65535));
  app.add_flag("--second-community", options.secondCommunity,
               "also serve a second community instance on 127.0.0.3 (same CAS, its own sessions and media)");
  app.add_option("--second-community-port", options.secondCommunityPort,
                 "port of the second community instance (0: any free port)")
      ->check(CLI::Range(0, 65535));
  app.add_option("--three-js-dir", options.threeJsDir, "folder of three.min.js for the media pages' 3D preview")
      ->capture_default_str();
  auto* tlsCert = app.add_option("--tls-cert", options.tlsCertFile,
                                 "serve https with this certificate (PEM; the server's first, its chain after it)")
                      ->check(CLI::ExistingFile);
  auto* tlsKey = app.add_option("--tls-key", options.tlsKeyFile, "private key (PEM) of --tls-cert")
                     ->check(CLI::ExistingFile);
  // Each option requires the other, so giving a certificate without a key, or a key without a
  // certificate, is already a parse error.
  tlsCert->needs(tlsKey);
  tlsKey->needs(tlsCert);
  app.add_option("--login-form", options.loginFormVariant, "login form variant")
      ->check(CLI::IsMember({"standard", "alternate"}));
  app.footer(
      "Environment:\n"
      "  KOR_DEVSERVER_USER      name of the one user when no --user or --users-file is given\n"
      "  KOR_DEVSERVER_PASSWORD  password of that user, and of each --user NAME given without one\n"
      "\nPrints \"CAS <address>\" and \"COMMUNITY <address>\" when ready; stops on Ctrl-C or SIGTERM.");
  // This macro returns from main on a parse error and also after --help, so nothing below runs in
  // those cases.
  CLI11_PARSE(app, argc, argv);

  try {
    // Users from --user come first and those of the file after them. The order matters for a
    // repeated name, since UserDirectory keeps the last password it is given.
    for (const auto& spec : userSpecs) options.users.push_back(devserver::parseUserSpec(spec, envPassword()));
    if (!usersFile.empty())
      for (auto& user : devserver::readUsersFile(usersFile)) options.users.push_back(std::move(user));
  } catch (const std::exception& e) {
    std::cerr << "devserver: " << e.what() << "\n";
    return 2;
  }
  // The environment user is not added to the options here; effectiveUsers reads the same variables
  // when the options hold no users.
  if (options.users.empty() && !(std::getenv("KOR_DEVSERVER_USER") && envPassword())) {
    std::cerr << "devserver: no user configured (--user, --users-file, or KOR_DEVSERVER_USER and "
                 "KOR_DEVSERVER_PASSWORD)\n";
    return 2;
  }

  // Static, so the lambda can use it without a capture and it outlives each copy of the callback.
  // The lock keeps lines from different threads whole.
  static std::mutex logMutex;
  options.log = [](const std::string& line) {
    std::lock_guard lock(logMutex);
    std::cerr << line << "\n";
  };

  // Block the stop signals before any server thread exists, so only sigwait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Threads inherit the signal mask of the thread that creates them, so this has to stay ahead of
  // the DevServer construction.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  try {
    devserver::DevServer server(options);
    std::cout << "CAS " << server.casUrl() << "\n" << "COMMUNITY " << server.communityUrl() << "\n";
    auto communities = server.communityUrls();
    // Starts at 1 because the plain COMMUNITY line stands for the first instance; index 1 is
    // printed as COMMUNITY2.
    for (size_t i = 1; i < communities.size(); ++i) std::cout << "COMMUNITY" << i + 1 << " " << communities[i] << "\n";
    // Output to a pipe is buffered, and the program now blocks: without the flush, a script
    // waiting for the addresses would not see them.
    std::cout << std::flush;
    int received = 0;
    // A blocked signal that arrived during start-up is still pending, so sigwait returns at once
    // and the stop request is not lost. The server is destroyed when this block is left, after the
    // stopping message.
    sigwait(&stopSignals, &received);
    std::cerr << "devserver: stopping\n";
  } catch (const std::exception& e) {
    std::cerr << "devserver: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
