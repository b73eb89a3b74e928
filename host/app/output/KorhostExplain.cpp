/*
 * Turns recorded HTTP exchanges, server settings and refused logons into one sentence for a
 * person. KorhostReadServers supplies the pair of addresses, and the other functions match
 * exchanges to them by origin. KorhostExplainLogin goes through the possible causes in a fixed
 * order and returns at the first that fits, so moving a test changes which cause is told. The
 * functions that explain a single request take a journal position, which keeps older failures out
 * of the answer. Two functions also send a GET of their own and read its outcome from the journal,
 * which therefore grows although they hold it as const.
 */
#include "host/app/output/KorhostExplain.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include <LUMPublishCommon/platform/KORHttpClient.h>

#include "host/app/flows/KorhostSignIn.h"
#include "host/web/KORLogonCredentials.h"
#include "host/web/KORUrl.h"

namespace {

// The slash lets a path be appended directly, as MayHaveCreated does with "media". An empty
// address stays empty.
std::string WithSlash(std::string address) {
  if (!address.empty() && address.back() != '/') address += '/';
  return address;
}

// The form in which refusals are looked up with LatestRefusal. Unlike OriginShown it has no slash
// at the end, so the two are not interchangeable.
std::string OriginKey(const KORUrlParts& u) { return u.scheme + "://" + u.host + ":" + std::to_string(u.port); }

// "http://127.0.0.2:1/" as a person typed it: the scheme, host and port of the address.
std::string OriginShown(const std::string& address) {
  // An address that cannot be parsed is shown unchanged. For the others the path, the query and
  // any user name or password in the address are left out of the message.
  const auto u = KORParseUrl(address);
  if (!u) return address;
  return u->scheme + "://" + u->host + ":" + std::to_string(u->port) + "/";
}

// An address that cannot be parsed matches nothing, not even the same text.
bool SameOrigin(const std::string& a, const std::string& b) {
  const auto ua = KORParseUrl(a);
  const auto ub = KORParseUrl(b);
  return ua && ub && KORSameOrigin(*ua, *ub);
}

// When both servers share one origin, the first test wins and the exchange is put down to the CAS
// server.
std::string RoleOf(const std::string& address, const KorhostServers& servers) {
  if (SameOrigin(address, servers.cas)) return "the CAS server";
  if (SameOrigin(address, servers.community)) return "the community server";
  return "the server";
}

// libcurl's words for the usual transport failures, said the way a person reads them.
struct TransportFailure {
  bool noConnection;  // the server was never reached
  std::string reason;
};

TransportFailure ReadTransportError(const std::string& error) {
  // A case-sensitive search in libcurl's message. The first match decides, so narrow phrases must
  // stand before the wide ones that contain them.
  const auto has = [&](const char* text) { return error.find(text) != std::string::npos; };
  if (has("Couldn't connect") || has("Connection refused")) return {true, "connection refused"};
  if (has("resolve host")) return {true, "host name not found"};
  // Must precede the plain "timed out" test, which would match this text too. "Connection timed
  // out" leads to the connect limit and noConnection true; "Operation timed out" falls through to
  // the next test and gives false.
  if (has("Connection timed out") || has("Connection timeout"))
    return {true, "no connection in time; KOR_HTTP_CONNECT_TIMEOUT sets the limit"};
  if (has("timed out") || has("Timeout"))
    return {false, "no answer in time; KOR_HTTP_TIMEOUT and KOR_HTTP_LOW_SPEED_TIME set the limits"};
  // Counted as no connection, so KorhostExplainLogin reports a TLS failure ahead of a kept sign-in
  // or a refused password.
  if (has("SSL") || has("certificate"))
    return {true, "TLS failed: " + error + "; KOR_HTTP_CA_FILE names trusted certificates"};
  if (has("Empty reply")) return {false, "the server closed the connection without answering"};
  // Unknown wording is passed on as it is and treated as a connection that broke off.
  return {false, error};
}

// One plain GET of the address; its exchange lands in the journal like every other.
void Probe(const std::string& address) {
  // The outcome is not returned. A caller notes the journal's size first and then asks LastFailed
  // from that position on.
  KORHttpClient client(nullptr, 1, 1);
  int length = 0;
  int extra = 0;
  client.Get(address.c_str(), 1, nullptr, &length, &extra);  // no body wanted, none stored
}

// A variable that is set but empty counts as not set.
bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

}  // namespace

const char* KorhostCommunitySetting() {
  // The module's settings let the forced address win over the usual one; korhost follows them.
  const char* forced = std::getenv("TQOLOER_FORCED_URL");
  // An empty forced address does not count as forced. Both answers are string literals, so the
  // pointer stays valid after the environment changes.
  return forced && *forced ? "TQOLOER_FORCED_URL" : "TQOLOER_URL";
}

std::optional<KorhostServers> KorhostReadServers(std::string& problem) {
  const char* setting = KorhostCommunitySetting();
  const char* community = std::getenv(setting);
  const char* cas = std::getenv("TQOLOER_CAS_URL");
  // The sentence can name TQOLOER_URL outright: the forced variable is chosen only when it is not
  // empty, so this branch is reached only with the usual one.
  if (!community || !*community) {
    problem = "TQOLOER_URL is not set: give the community server's address (or --server)";
    return std::nullopt;
  }
  if (!cas || !*cas) {
    problem = "TQOLOER_CAS_URL is not set, and the community server did not send korhost to a CAS server: give "
              "the CAS login server's address (or --cas)";
    return std::nullopt;
  }
  // The pair carries the name of the variable that was really read, so a bad forced address is
  // reported under TQOLOER_FORCED_URL.
  for (const auto& [name, value] : {std::pair{setting, community}, std::pair{"TQOLOER_CAS_URL", cas}})
    if (!KORParseUrl(value)) {
      problem = std::string(name) + " is not an http or https address: \"" + value + "\"";
      return std::nullopt;
    }
  return KorhostServers{WithSlash(community), WithSlash(cas)};
}

std::string KorhostExplainExchange(const KORHttpExchange& e, const KorhostServers& servers) {
  // A text in error means that no complete answer came, and the status says nothing then. With
  // "Connection refused" the sentence is "cannot connect to ... (connection refused)"; with no
  // error and status 503 it names the server's role and "answered HTTP 503".
  if (!e.error.empty()) {
    const TransportFailure failure = ReadTransportError(e.error);
    if (failure.noConnection) return "cannot connect to " + OriginShown(e.address) + " (" + failure.reason + ")";
    return "the connection to " + OriginShown(e.address) + " broke off before an answer (" + failure.reason + ")";
  }
  return RoleOf(e.address, servers) + " " + OriginShown(e.address) + " answered HTTP " + std::to_string(e.status) +
         " to " + e.method + " " + e.address;
}

std::string KorhostExplainLogin(const KorhostJournal& journal, const KorhostServers& servers) {
  const auto lastFailed = journal.LastFailed();
  // A server that could not be reached comes first, because without a connection neither the kept
  // sign-in nor the password can be judged.
  if (lastFailed && !lastFailed->error.empty() && ReadTransportError(lastFailed->error).noConnection)
    return KorhostExplainExchange(*lastFailed, servers);
  // The kept sign-in is still the one in the store: the CAS server no longer takes it (it shows
  // its login form instead of sending korhost back), and no new sign-in came about.
  if (const KorhostKeptSignIn* kept = KorhostSignIn::Taken()) {
    const auto now = KorhostCasCookie(servers.cas);
    const auto cas = KORParseUrl(servers.cas);
    // An unchanged cookie value shows that no new sign-in replaced the kept one. A recorded
    // refusal rules this sentence out: a password was tried then, so "has no password" would be
    // false, and the refusal is told further down.
    if (now && now->value == kept->cookie.value && cas && !KORLogonCredentialSource::LatestRefusal(OriginKey(*cas)))
      return "the CAS server no longer accepts the sign-in kept" + (kept->user.empty() ? "" : " for " + kept->user) +
             " since " + KorhostLocalTime(kept->since) +
             ", and korhost has no password to sign in again: run korhost login (or give the password with "
             "--password-stdin or KOR_LOGON_PASSWORD)";
  }
  // Breaks after the connection, such as a late answer, wait until here so that an outdated kept
  // sign-in is named before them.
  if (lastFailed && !lastFailed->error.empty()) return KorhostExplainExchange(*lastFailed, servers);
  if (const auto cas = KORParseUrl(servers.cas))
    if (const auto refusal = KORLogonCredentialSource::LatestRefusal(OriginKey(*cas))) {
      std::string text = "the CAS server refused the user name or password";
      if (!refusal->user.empty()) text += " of " + refusal->user;
      if (!refusal->serverMessage.empty()) text += " (it says: \"" + refusal->serverMessage + "\")";
      // The advice depends on where the password came from. The environment case leaves the switch
      // for the closing sentence, which names both variables.
      switch (refusal->origin) {
        case KORLogonPasswordOrigin::Prompt: return text + "; check the user name and the password typed at the prompt";
        case KORLogonPasswordOrigin::Given: return text + "; check KOR_LOGON_USER and the password given on standard input";
        case KORLogonPasswordOrigin::Environment: break;
      }
      return text + "; check KOR_LOGON_USER and KOR_LOGON_PASSWORD";
    }

  const auto& seen = journal.Exchanges();
  const bool communitySeen = std::any_of(seen.begin(), seen.end(), [&](const KORHttpExchange& e) {
    return SameOrigin(e.address, servers.community);
  });
  // With an empty journal nothing was tried at all, so no GET is sent and the checks below look at
  // the credentials instead.
  if (!communitySeen && !seen.empty()) {
    // Taken before the probe so that only the probe's exchange can be found: with 3 exchanges
    // recorded, the search starts at position 3, where the probe lands.
    const size_t mark = seen.size();
    Probe(servers.community);
    if (const auto failed = journal.LastFailed(mark); failed && !failed->error.empty())
      return KorhostExplainExchange(*failed, servers);
  }

  bool casAsked = false;
  bool serviceAsked = false;
  // Works out how far the logon came. The journal is read afresh and may now hold the probe, which
  // does not set serviceAsked because it asks for the community address and not for the login
  // service.
  for (const auto& e : journal.Exchanges()) {
    if (SameOrigin(e.address, servers.cas)) casAsked = true;
    if (e.address.find("api/passport/login") != std::string::npos && SameOrigin(e.address, servers.community))
      serviceAsked = true;
  }
  // Connection errors have been answered above, so what remains here is a server that answered
  // with a failing status.
  if (const auto failed = journal.LastFailed()) return KorhostExplainExchange(*failed, servers);
  // Neither server was asked to log on. With a variable missing, the credentials are the reason;
  // with both set, the logon was held back after an earlier refusal.
  if (!casAsked && !serviceAsked) {
    if (!Set("KOR_LOGON_USER") || !Set("KOR_LOGON_PASSWORD")) return KorhostNoCredentials();
    return "the CAS logon was not attempted (the same user name and password were refused before in this run)";
  }
  if (casAsked && !serviceAsked)
    return "the CAS server " + OriginShown(servers.cas) + " showed no usable login form (its page holds no form for "
           "user name and password on the same server)";
  // Left over when the login service was asked and no exchange failed: it answered, but without
  // confirming the session.
  return "the community server " + OriginShown(servers.community) +
         " did not confirm the CAS session (api/passport/login answered without \"Qolo-Auth-Ok: 1\"); is "
         "TQOLOER_CAS_URL the CAS server this community trusts?";
}

std::optional<std::string> KorhostConfiguredServer(const std::string& chosen) {
  const auto parts = KORParseUrl(chosen);
  // An address carrying a user name or password is turned down even if its origin is one of the
  // configured ones.
  if (!parts || parts->userInfo) return std::nullopt;
  for (const char* setting : {"TQOLOER_URL", "TQOLOER_FORCED_URL", "TQOLOER_OTHER_URLS"}) {
    const char* value = std::getenv(setting);
    std::istringstream addresses(value ? value : "");
    // Reading by whitespace handles the list and the single addresses alike, and a missing
    // variable gives no rounds. Entries that cannot be parsed are passed over. The answer is the
    // configured text with its own path, not the address that was chosen.
    for (std::string one; addresses >> one;)
      if (const auto configured = KORParseUrl(one); configured && KORSameOrigin(*configured, *parts))
        return WithSlash(one);
  }
  return std::nullopt;
}

std::optional<std::string> KorhostExplainRefusedServer(const std::string& chosen) {
  if (chosen.empty()) return std::nullopt;
  const auto parts = KORParseUrl(chosen);
  // Tested here as well, because KorhostConfiguredServer gives the same empty answer for an
  // unusable address and for a usable one that is not configured, and the two need different
  // advice.
  if (!parts || parts->userInfo) {
    // A page's text, shown only in part: a hostile page gives no screenful.
    const std::string shown = chosen.size() > 200 ? chosen.substr(0, 200) + "..." : chosen;
    return "the share page chose the server \"" + shown +
           "\", which is no address of a web server (http or https, without a user name): the module refused it "
           "before exporting or sending anything, and the sign-in notice says no more";
  }
  if (KorhostConfiguredServer(chosen)) return std::nullopt;
  const std::string server = OriginShown(chosen);
  return "the share page chose the server " + server +
         ", which korhost is not set for: the module refused it before exporting or sending anything, and the "
         "sign-in notice says no more; to share there, add " + server +
         " to TQOLOER_OTHER_URLS (addresses separated by spaces)";
}

std::string KorhostNoCredentials() {
  return "no user name and password for the CAS logon: set KOR_LOGON_USER and KOR_LOGON_PASSWORD, or run korhost on "
         "a terminal to be asked (korhost login asks once and keeps the sign-in)";
}

std::optional<std::string> KorhostExplainUnreachable(const KorhostJournal& journal, const KorhostServers& servers) {
  const size_t mark = journal.Exchanges().size();
  Probe(servers.community);
  // Only a transport error counts as unreachable. A server answering 503 is there, so the result
  // is empty.
  if (const auto failed = journal.LastFailed(mark); failed && !failed->error.empty())
    return KorhostExplainExchange(*failed, servers);
  return std::nullopt;
}

namespace {

bool IsUpload(const KORHttpExchange& e) {
  return e.method == "POST" && e.address.find("api/media/addmedia") != std::string::npos;
}

// The request went out whole and no answer came: the server may have acted on it.
bool AnswerLostAfterWholeBody(const KORHttpExchange& e) {
  // The test for a body above zero matters: without it a request with no body would pass as 0 >=
  // 0. With 1000 bytes to send, 400 sent is false and 1000 sent is true.
  return !e.error.empty() && e.bodyBytes > 0 && e.bytesSent >= e.bodyBytes;
}

std::string MayHaveCreated(const KorhostServers& servers) {
  return "the whole file had been sent when its answer was lost, so the item may have been created: "
         "look at " + servers.community + "media before you send it again";
}

}  // namespace

std::string KorhostUploadFate(const KorhostJournal& journal, size_t from, const KorhostServers& servers) {
  const auto& seen = journal.Exchanges();
  // Walks from the newest exchange back, so the last upload decides. i stays one above the index,
  // which keeps the unsigned count from wrapping below zero: with 5 exchanges and from 3,
  // positions 4 and 3 are read.
  for (size_t i = seen.size(); i > from; --i) {
    const KORHttpExchange& e = seen[i - 1];
    if (!IsUpload(e)) continue;
    // Any answer ends the search, a failing status included, since the fate of the file is then no
    // longer in doubt.
    if (e.error.empty()) return "";
    if (AnswerLostAfterWholeBody(e)) return MayHaveCreated(servers);
    return "the file did not reach the server whole, so the server created nothing";
  }
  return "";
}

std::string KorhostExplainRequest(const KorhostJournal& journal, size_t from, const KorhostServers& servers,
                                  const std::string& what, const std::string& serverMessage) {
  if (const auto failed = journal.LastFailed(from)) {
    // Must stand before the plain cancel test: cancelling after the last byte was sent does not
    // take the file back, so the person is told to look before sending again.
    if (IsUpload(*failed) && AnswerLostAfterWholeBody(*failed))
      return what + " got no answer (" +
             (failed->error == "cancelled" ? std::string("cancelled") : KorhostExplainExchange(*failed, servers)) +
             "): " + MayHaveCreated(servers);
    if (failed->error == "cancelled") return what + " was cancelled; the server created nothing";
    return what + " failed: " + KorhostExplainExchange(*failed, servers);
  }
  // Reached only when no exchange failed, so the server did answer and its own message is the best
  // explanation there is.
  if (!serverMessage.empty()) return "the community server refused " + what + ": \"" + serverMessage + "\"";
  return "the community server did not confirm " + what + " (its answer held no result)";
}
