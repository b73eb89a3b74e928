#pragma once
#include <memory>
#include <string>
#include <vector>

#include "devserver/DevServer.h"

// A devserver on loopback (port 0) with one user whose password is made up per run, and the
// environment that points the web-service client and the logon panel at it.
class BenchServer {
 public:
  static constexpr const char* kUser = "bench";
  // An empty data folder lets the devserver choose its own.
  explicit BenchServer(const std::string& dataDir = "");
  devserver::DevServer& server() { return *_Server; }
  std::string community() const { return _Server->communityUrl(); }

  // A CAS and community session in the shared cookie store, through the host's logon panel.
  bool LogOn();
  // The shared store's cookies in curl's cookie-jar format, in a file only this user can read;
  // the file is removed when the object goes.
  std::string WriteCookieJar();
  ~BenchServer();

 private:
  std::unique_ptr<devserver::DevServer> _Server;
  std::vector<std::string> _Files;
};

// Runs a program (argv[0] a path) with stdout captured; answers its exit status (-1 when it did
// not exit normally) and sets the wall time in seconds and, when asked, the program's peak
// resident memory in KiB as the kernel counted it.
int RunProgram(const std::vector<std::string>& argv, std::string* output, double* seconds, long* peakKiB = nullptr);

// The directory of the running program.
std::string ProgramDirectory();
