#pragma once
#include <optional>
#include <string>

#include "host/app/files/KorhostKeptSignIn.h"
#include "host/app/output/KorhostExplain.h"
#include "host/app/output/KorhostJournal.h"
#include "host/app/output/KorhostResults.h"

// A run's use of the kept sign-in. Before a command that signs in, Take() puts the kept
// ticket-granting cookie into the host's cookie store, for the CAS server it came from only; the
// module finds it there as it finds any CAS session, and signs in without asking. Afterwards,
// Renew() keeps the sign-in the run had to make anew (the CAS server no longer took the kept one)
// in its place. korhost login takes nothing: it signs in with the person's credentials and Keep()s
// the result.
class KorhostSignIn {
 public:
  KorhostSignIn(KorhostJournal& journal, const KorhostServers& servers) : _Journal(journal), _Servers(servers) {}

  void Take();
  void Renew();
  // Keeps the session the run signed in to; answers what was kept, or nothing with `problem`.
  std::optional<KorhostKeptSignIn> Keep(std::string& problem);

  // The sign-in taken from the file in this run, when one was (a failed sign-in is then told as
  // the kept one no longer accepted).
  static const KorhostKeptSignIn* Taken();

 private:
  KorhostJournal& _Journal;
  const KorhostServers& _Servers;
};

// The ticket-granting cookie the host's store holds for the CAS server, when it holds one.
std::optional<KORCookie> KorhostCasCookie(const std::string& cas);

// korhost logout: ends the kept session at the CAS server (its logout address) and forgets it.
int KorhostRunLogout(KorhostJournal& journal, const std::string& cas, const KorhostResults& results);
// korhost login --status: whether a sign-in is kept, for which servers and user, since when. With
// a CAS server in effect (empty: none) only its sign-in counts for the exit status.
int KorhostRunLoginStatus(const std::string& cas, const KorhostResults& results);
