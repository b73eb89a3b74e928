#pragma once
#include <string>
#include <vector>

#include "host/app/KorhostExplain.h"
#include "host/app/KorhostJournal.h"
#include "host/app/KorhostShareList.h"

// The share and classic publish flows as a person runs them in the host: the module loaded by
// name from the module path, the product file open, the selection made by name, the menu built
// from the entry points the dictionary holds for the module's late types, and a click on the
// command's item. korhost reaches the module only through its dictionary entries here.
struct KorhostFlowChoice {
  std::string productFile;          // publish: the product file
  std::vector<std::string> select;  // publish: display names (or identifiers) of the objects to select
  // share: the shares, one after another in this process, on one panel and one signed-in session
  std::vector<KorhostShareItem> shares;
  std::string server;               // share page: the platform instance (default: the first)
  std::string community;            // share page: the community id (default: the first)
  std::string contentType;          // share page: the content type (default: the first)
  bool show = false;                // a visible browser window where the person clicks
  std::string screenshot;           // PNG of the page after the flow
  int timeoutSeconds = 120;
  bool quiet = false;  // no progress lines
};

// Exit status: 0 when the flow (every share) reached its success notice, 1 otherwise.
int KorhostRunShare(KorhostJournal& journal, const KorhostServers& servers, const KorhostFlowChoice& choice);
int KorhostRunPublish(KorhostJournal& journal, const KorhostServers& servers, const KorhostFlowChoice& choice);
