#pragma once
#include <string>
#include <vector>

#include <memory>

#include "host/app/cli/KorhostCommandTable.h"
#include "host/app/cli/KorhostHelpFormatter.h"
#include "host/app/flows/KorhostFlows.h"
#include "host/app/flows/KorhostModuleRun.h"
#include "host/app/flows/KorhostWebCalls.h"

// What the command line chose, filled as CLI11 parses it.
struct KorhostChoices {
  struct Global {
    std::string server;
    std::string cas;
    std::string user;
    std::string profile;
    bool quiet = false;
    bool verbose = false;
    bool json = false;
    bool passwordStdin = false;
  } global;
  bool loginStatus = false;  // login --status
  std::vector<std::string> extensions;  // types
  KorhostUploadChoice upload;
  KorhostEditChoice edit;
  std::string objectsFile;
  bool objectNames = false;  // objects --names
  bool configProfiles = false;  // config --profiles
  std::string shell;            // completion
  double tolerance = 0;      // objects, share, publish: the B-rep meshing accuracy (0: the host's)
  KorhostFlowChoice flow;    // share and publish
  KorhostRunChoice run;
  std::vector<std::string> helpTopic;
  bool helpManual = false;  // help --man
};

// korhost's commands, in the order korhost lists them, bound to `choices`.
struct KorhostCommands {
  explicit KorhostCommands(KorhostChoices& choices);

  KorhostCommandTable table;
  std::shared_ptr<KorhostHelpFormatter> formatter;
  CLI::App* login = nullptr;
  CLI::App* logout = nullptr;
  CLI::App* types = nullptr;
  CLI::App* upload = nullptr;
  CLI::App* edit = nullptr;
  CLI::App* objects = nullptr;
  CLI::App* share = nullptr;
  CLI::App* publish = nullptr;
  CLI::App* run = nullptr;
  CLI::App* config = nullptr;
  CLI::App* completion = nullptr;
  CLI::App* help = nullptr;
};

// "korhost 1.2.3", as --version prints it.
std::string KorhostVersionText();
