#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "host/app/output/KorhostExplain.h"
#include "host/app/output/KorhostJournal.h"

// --title, --description and --publish of share and publish: the module uploads with an empty
// title, unpublished; korhost then names and publishes the created item with one media edit of
// the web-service client (the server's edit publishes what it names).
struct KorhostNaming {
  std::string title;  // empty: the selected object's name
  std::string description;
  bool publish = false;  // false: no edit at all
};

// One edit of the item, within the flow's deadline (the host's stop: KorhostCancellableSection);
// false after saying that the item exists but was not named (it stays as the upload left it), and
// why: the edit's failure, Ctrl-C, or the time of `deadlineText` ("--timeout (120 s)") that ran
// out before the edit or during it. Adds "title" and "published" to `fields`.
bool KorhostNameMedia(KorhostJournal& journal, const KorhostServers& servers, const KorhostNaming& naming,
                      const std::string& objectName, const std::string& community, const std::string& mediaId,
                      const std::string& mediaType, const std::string& deadlineText, nlohmann::json& fields);

// The server's media type of files with that extension (".kvmd"); empty when it has none or its
// list cannot be had. With `signIn` it signs in first as a share does (the logon panel, with its
// credentials, when there is no CAS session yet); otherwise only an open session is used.
std::string KorhostMediaTypeOf(const KorhostServers& servers, const std::string& extension, bool signIn = false);
