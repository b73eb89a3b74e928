#pragma once
#include <optional>
#include <string>

#include "host/app/output/KorhostJournal.h"

// Failures told in words a person can act on, from what korhost saw: its settings, the
// exchanges of the journal and the CAS page's own error text. Never a bare result code.

// The community and CAS addresses korhost works with (trailing slash added).
struct KorhostServers {
  std::string community;  // TQOLOER_URL
  std::string cas;        // TQOLOER_CAS_URL
};

// "TQOLOER_FORCED_URL" when it is set, else "TQOLOER_URL": the variable of the community address.
const char* KorhostCommunitySetting();

// The addresses, or the sentence saying which setting is missing or unusable.
std::optional<KorhostServers> KorhostReadServers(std::string& problem);

// "cannot connect to http://127.0.0.2:1/ (connection refused)", "http://…/ answered HTTP 503 to
// GET …/api/index/tk" and the like, for one exchange that failed.
std::string KorhostExplainExchange(const KORHttpExchange& exchange, const KorhostServers& servers);

// Why the CAS login and the community session did not come about. When the journal holds no
// exchange with the community server at all (a CAS server that refuses an unknown service
// answers before it), one GET of the community address tells whether that server is there.
std::string KorhostExplainLogin(const KorhostJournal& journal, const KorhostServers& servers);
// The share page chooses the server the model goes to, and the module takes only one korhost is
// set for: the origin of TQOLOER_URL, TQOLOER_FORCED_URL or an address of TQOLOER_OTHER_URLS. Any
// other it tells as a failed sign-in, before anything is exported or sent. For such a choice,
// the sentence naming it and the setting that would allow it; nothing for a server korhost is
// set for (or no choice at all).
std::optional<std::string> KorhostExplainRefusedServer(const std::string& chosen);
// The address of the setting (TQOLOER_URL, TQOLOER_FORCED_URL, TQOLOER_OTHER_URLS, in that order)
// of the chosen server's origin, ending with "/"; nothing for a server korhost is not set for.
std::optional<std::string> KorhostConfiguredServer(const std::string& chosen);
// The sentence for a sign-in that was not tried for want of a user name or password, the same in
// every command.
std::string KorhostNoCredentials();

// When the community server cannot be reached, the sentence saying so (one GET of its address
// tells); nothing when it answers.
std::optional<std::string> KorhostExplainUnreachable(const KorhostJournal& journal, const KorhostServers& servers);

// Why a web-service request after the login failed. `what` names it ("the upload"); a message
// of the server's answer, when there was one, is quoted. Only the exchanges from position `from`
// of the journal on are the request's.
std::string KorhostExplainRequest(const KorhostJournal& journal, size_t from, const KorhostServers& servers,
                                  const std::string& what, const std::string& serverMessage);

// What became of the upload among the exchanges from position `from` on, for a share that did
// not end with an item: the file cut off on the way (the server created nothing), or the whole
// file sent and the answer lost, when the server may well have created the item: then it says
// where to look before sending again. Empty when no upload was sent or it was answered.
std::string KorhostUploadFate(const KorhostJournal& journal, size_t from, const KorhostServers& servers);
