#pragma once
#include <string>

#include "host/app/output/KorhostJournal.h"

// When TQOLOER_CAS_URL is unset: the CAS server the community sends its logins to becomes
// TQOLOER_CAS_URL for this run, as KorhostReadCasAddress reads the community's login redirect,
// and the journal says so. A CAS server on another host than the community's would get the
// person's password on the community's word alone: when the run may send one (`sendsPassword`),
// korhost asks once on the terminal, naming that host, and takes it only on a yes; without a
// terminal (or with KOR_LOGON_PROMPT=0) it takes it not. Answers the sentence of a refusal (the
// run ends with it), or "" when the run goes on, with the CAS server set or, when the community
// named none, without.
std::string KorhostDiscoverCas(KorhostJournal& journal, const std::string& community, bool sendsPassword = true);
