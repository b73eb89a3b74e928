#pragma once
#include <cstddef>
#include <string>

#include "host/app/output/KorhostExplain.h"
#include "host/app/output/KorhostFrameJournal.h"
#include "host/app/output/KorhostJournal.h"
#include "host/app/output/KorhostResults.h"

// The flow ends with the command; its last notice tells how it went. Answers the exit status:
// 0 when the last notice is `successText` (the flow prints its result itself), otherwise 1 after
// telling in words what went wrong: the page not shown, the exchange that failed, the refused
// login, or `nothingDone`.
int KorhostOutcome(KorhostJournal& journal, const KorhostFrameJournal& frame, const KorhostServers& servers,
                   const KorhostResults& results, const std::string& successText, size_t exchangesBefore, const char* nothingDone);

// Whether the text is the sign-in failure notice of the share command or of the classic publish
// command.
bool KorhostIsSignInNotice(const std::string& text);

// Whatever else happened, an item the server created is told with its address, as a result (with
// --json, a JSON object of its own).
void KorhostReportCreated(KorhostJournal& journal, const KorhostFrameJournal& frame, const KorhostServers& servers,
                          const KorhostResults& results);
