#include "host/app/flows/KorhostSignIn.h"

#include <chrono>
#include <cstdlib>

#include <LUMPublishCommon/platform/KORHttpClient.h>

#include "host/app/files/KorhostFolders.h"
#include "host/app/flows/KorhostWebCalls.h"
#include "host/web/KORLogonCredentials.h"

namespace {

constexpr const char* kGrantingCookie = "CASTGC";

std::optional<KorhostKeptSignIn>& TakenSignIn() {
  static std::optional<KorhostKeptSignIn> taken;
  return taken;
}

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string WhoAndSince(const KorhostKeptSignIn& s) {
  return (s.user.empty() ? std::string("the sign-in") : "the sign-in of " + s.user) + " kept since " +
         KorhostLocalTime(s.since);
}

// The credential source names a server by its origin without the slash.
std::string SourceKey(const std::string& origin) { return origin.substr(0, origin.size() - 1); }

std::string KeptFileShown() {
  return KorhostShownPath(KorhostKeptSignIns::File());
}

}  // namespace

std::optional<KORCookie> KorhostCasCookie(const std::string& cas) {
  const std::string login = cas + "cas/login";
  const std::optional<std::string> value = KORCookieStore::ValueFor(login, kGrantingCookie);
  if (!value) return std::nullopt;
  for (const KORCookie& cookie : KORCookieStore::List())
    if (cookie.name == kGrantingCookie && cookie.value == *value) return cookie;
  return std::nullopt;
}

const KorhostKeptSignIn* KorhostSignIn::Taken() { return TakenSignIn() ? &*TakenSignIn() : nullptr; }

void KorhostSignIn::Take() {
  std::string problem;
  std::optional<KorhostKeptSignIn> kept = KorhostKeptSignIns::For(_Servers.cas, problem);
  if (!problem.empty()) _Journal.Note(problem + "; signing in as if none were kept");
  if (!kept) return;
  // A sign-in of someone else is not used for the user asked for.
  const char* user = std::getenv("KOR_LOGON_USER");
  if (user && *user && !kept->user.empty() && kept->user != user) {
    _Journal.Note(WhoAndSince(*kept) + " is not used: KOR_LOGON_USER asks for " + user);
    return;
  }
  if (!KORCookieStore::Import(kept->cookie)) return;
  _Journal.Detail("using " + WhoAndSince(*kept) + " at the CAS server " + kept->cas);
  TakenSignIn() = std::move(kept);
}

void KorhostSignIn::Renew() {
  const KorhostKeptSignIn* taken = Taken();
  if (!taken) return;
  const std::optional<KORCookie> now = KorhostCasCookie(_Servers.cas);
  if (!now || now->value == taken->cookie.value) return;
  std::string problem;
  if (const auto kept = Keep(problem))
    _Journal.Note("the CAS server no longer took " + WhoAndSince(*taken) + "; the new sign-in is kept in its place");
  else
    _Journal.Note(problem);
}

std::optional<KorhostKeptSignIn> KorhostSignIn::Keep(std::string& problem) {
  const std::optional<KORCookie> cookie = KorhostCasCookie(_Servers.cas);
  const auto origin = KorhostOriginOf(_Servers.cas);
  if (!cookie || !origin) {
    problem = "the CAS server set no ticket-granting cookie (" + std::string(kGrantingCookie) + "); no sign-in is kept";
    return std::nullopt;
  }
  KorhostKeptSignIn signIn;
  signIn.cas = *origin;
  signIn.community = _Servers.community;
  signIn.user = KORLogonCredentialSource::AcceptedUser(SourceKey(*origin)).value_or("");
  // The same session as the one taken (the CAS server took it): it keeps its user and its start.
  if (const KorhostKeptSignIn* taken = Taken(); taken && taken->cookie.value == cookie->value) {
    signIn.user = taken->user;
    signIn.since = taken->since;
  } else {
    signIn.since = Now();
  }
  signIn.cookie = *cookie;
  problem = KorhostKeptSignIns::Keep(signIn);
  if (!problem.empty()) {
    problem = "the sign-in is not kept: " + problem;
    return std::nullopt;
  }
  return signIn;
}

int KorhostRunLogout(KorhostJournal& journal, const std::string& cas, const KorhostResults& results) {
  std::string problem;
  const std::optional<KorhostKeptSignIn> kept = KorhostKeptSignIns::For(cas, problem);
  if (!kept) {
    if (!problem.empty()) {
      // A file korhost cannot use goes all the same: the person asked for the sign-in to end.
      if (const std::string removed = KorhostKeptSignIns::Forget(cas); !removed.empty()) {
        KorhostFail(removed);
        return 1;
      }
      journal.Note(problem + "; removed");
    }
    results.Add({{"signed_out", false}, {"cas_server", cas}}, "no sign-in is kept for the CAS server " + cas + "\n");
    return 0;
  }
  KORCookieStore::Import(kept->cookie);
  const size_t mark = journal.Exchanges().size();
  {
    KORHttpClient client(nullptr, 1, 1);
    int length = 0;
    int extra = 0;
    const std::string logout = kept->cas + "cas/logout";
    client.Get(logout.c_str(), 1, nullptr, &length, &extra);
  }
  const auto failed = journal.LastFailed(mark);
  const bool noAnswer = journal.Exchanges().size() == mark;
  if (const std::string removed = KorhostKeptSignIns::Forget(cas); !removed.empty()) {
    KorhostFail(removed);
    return 1;
  }
  if (failed || noAnswer) {
    const KorhostServers servers{"", kept->cas};
    KorhostFail("the CAS server could not end the session" +
                (failed ? " (" + KorhostExplainExchange(*failed, servers) + ")" : std::string()) +
                "; the kept sign-in is removed here, and the session at the server ends when it expires");
    return 1;
  }
  results.Add({{"signed_out", true}, {"cas_server", kept->cas}, {"user", kept->user}},
              "signed out of the CAS server " + kept->cas + (kept->user.empty() ? "" : " (" + kept->user + ")") +
                  "; the kept sign-in is removed\n");
  return 0;
}

int KorhostRunLoginStatus(const std::string& cas, const KorhostResults& results) {
  std::string problem;
  const std::vector<KorhostKeptSignIn> signIns = KorhostKeptSignIns::Read(problem);
  if (!problem.empty()) {
    KorhostFail(problem);
    return 1;
  }
  const auto origin = cas.empty() ? std::nullopt : KorhostOriginOf(cas);
  bool counted = false;
  for (const KorhostKeptSignIn& s : signIns) {
    const bool inEffect = !origin || s.cas == *origin;
    counted = counted || inEffect;
    results.Add({{"kept", true}, {"cas_server", s.cas}, {"community_server", s.community},
                 {"user", s.user.empty() ? nlohmann::json() : nlohmann::json(s.user)}, {"since", KorhostLocalTime(s.since)},
                 {"in_effect", inEffect}, {"file", KorhostKeptSignIns::File().string()}},
                "signed in " + (s.user.empty() ? std::string() : "as " + s.user + " ") + "at the CAS server " + s.cas +
                    " since " + KorhostLocalTime(s.since) + ", for " + s.community +
                    (origin && !inEffect ? " (not the CAS server in effect)" : "") + "\n");
  }
  if (!counted)
    results.Add({{"kept", false}},
                "no sign-in is kept" + (origin ? " for the CAS server " + *origin : std::string()) +
                    " (korhost login signs in and keeps it)\n");
  else if (!results.Json())
    results.Add({}, "kept in " + KeptFileShown() + ", which only you can read\n");
  return counted ? 0 : 1;
}
