#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace devserver {

struct User {
  std::string name;
  std::string password;
};

struct Options {
  // Empty: one user from KOR_DEVSERVER_USER / KOR_DEVSERVER_PASSWORD when both are set, otherwise no
  // user at all (every login fails). There is no built-in password.
  std::vector<User> users;
  // Empty: a fresh temporary folder, removed when the server stops.
  std::string dataDir;
  // JSON file with media types, extensions, limits and communities; empty: built-in defaults.
  std::string configFile;
  std::string loginFormVariant = "standard";  // or "alternate"
  // Where the Debian package libjs-three put three.js, for the media pages' 3D preview.
  std::string threeJsDir = "/usr/share/javascript/three";
  int casPort = 0;
  int communityPort = 0;
  // Serve a second community instance on 127.0.0.3 (same CAS, its own sessions, tokens and media),
  // also when the configuration lists only one.
  bool secondCommunity = false;
  int secondCommunityPort = 0;
  // Both set: both roles serve https with this certificate (PEM, chain allowed) and private key.
  std::string tlsCertFile;
  std::string tlsKeyFile;
  // Receives one line per answered request (secrets masked); empty: silent.
  std::function<void(const std::string&)> log;
  // Request bodies are recorded up to this many bytes; beyond it only their size is kept.
  size_t recordBodyLimit = 64u << 20;
  // The recording keeps at most this many requests, dropping the oldest.
  size_t recordMaxRequests = 10000;
};

}  // namespace devserver
