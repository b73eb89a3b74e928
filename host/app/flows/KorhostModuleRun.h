#pragma once
#include <string>
#include <vector>

#include "host/app/output/KorhostJournal.h"
#include "host/app/output/KorhostResults.h"

// korhost run: a command of any module, as the developer of a module runs the module they built.
// The module is loaded by name from the module path, with the loader's checks; a command header
// is made for the command the module entered in the host's dictionary, with the given text
// arguments; it is started as a menu pick starts it, and the host's event loop runs until the
// command and what it opened have ended. Its notices are printed and answered OK.
struct KorhostRunChoice {
  std::string module;                  // lib<module>.so
  std::string command;                 // the name the module entered its factory under
  std::vector<std::string> arguments;  // NAME=VALUE: the header's text arguments, in order
  std::string productFile;             // opened first when given
  std::vector<std::string> select;     // objects of the product file selected before the start
  int timeoutSeconds = 120;
};

// Exit status: 0 when the command ended without an error notice; 1 when it showed one, the module
// could not be loaded, the command not started, or it did not end within the timeout; 2 for an
// argument that is not NAME=VALUE or --select without --product.
int KorhostRunModuleCommand(KorhostJournal& journal, const KorhostRunChoice& choice, const KorhostResults& results);
