#pragma once
#include <functional>
#include <string>
#include <vector>

#include "host/app/flows/KorhostDeadline.h"
#include "host/app/output/KorhostExplain.h"
#include "host/app/output/KorhostJournal.h"
#include "host/app/flows/KorhostMediaNaming.h"
#include "host/app/output/KorhostResults.h"

// The share and classic publish flows as a person runs them in the host: the module loaded by
// name from the module path, the product file open, the selection made by name, the menu built
// from the entry points the dictionary holds for the module's late types, and a click on the
// command's item. korhost reaches the module only through its dictionary entries here.
struct KorhostFlowChoice {
  std::string productFile;
  std::vector<std::string> select;  // display names (or identifiers) of the objects to select
  std::string platformInstance;     // share page: the platform instance (default: the first)
  std::string community;            // share page: the community id (default: the first)
  // share page: the content type, one for every share or one for each --select in turn; none:
  // the server's own type for the file the share uploads
  std::vector<std::string> contentTypes;
  bool show = false;                // a visible browser window where the person clicks
  std::string screenshot;           // PNG of the page after the flow
  int timeoutSeconds = 120;
  KorhostNaming naming;  // title, description and publication after the upload
  bool dryRun = false;   // everything up to the upload, which is not sent
  bool open = false;     // share: each media page in the person's browser afterwards
};

// Exit status: 0 when the flow reached its success notice (a dry run: its upload), 1 otherwise.
int KorhostRunShare(KorhostJournal& journal, const KorhostServers& servers, const KorhostFlowChoice& choice,
                    const KorhostResults& results);
int KorhostRunPublish(KorhostJournal& journal, const KorhostServers& servers, const KorhostFlowChoice& choice,
                      const KorhostResults& results);
// Turns the host's event loop until `done` holds, the deadline passes or Ctrl-C asks to stop;
// answers whether `done` held.
bool KorhostRunLoopUntil(const std::function<bool()>& done, const KorhostDeadline& deadline);

// What a product file holds: names, types, sizes, and which objects the module's commands take.
int KorhostRunObjects(KorhostJournal& journal, const std::string& productFile, const KorhostResults& results);
// Only the display names of a product file's objects, each once, without the module.
int KorhostRunObjectNames(const std::string& productFile, const KorhostResults& results);
