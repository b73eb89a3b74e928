#pragma once
#include <optional>
#include <string>

#include "host/app/output/KorhostJournal.h"

// The CAS server a community sends its logins to: the community's login address answers with a
// redirect to "<CAS>cas/login?service=...", which the journal's exchange shows. Nothing when it
// does not.
std::optional<std::string> KorhostFindCas(KorhostJournal& journal, const std::string& community);
