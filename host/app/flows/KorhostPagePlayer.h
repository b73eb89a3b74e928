#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "host/app/output/KorhostJournal.h"

class KORChromiumBrowser;

// The person who plays the share page when korhost runs headless: reads the page, picks in its
// lists and takes its screenshot, through the browser of the share panel.

// The browser showing the share panel's page; null before the panel has one. Its state may be
// read from a nested turn too (whether the page still runs, which notifications wait).
KORChromiumBrowser* KorhostPanelBrowser();
// Whether the expression holds in the page now; false when there is no page.
bool KorhostPageHolds(const std::string& expression);
// Marks the document the panel shows now (window.korhostPlayed), so that a wait for the next
// share's page does not take it for the new one; nothing when there is no page.
void KorhostMarkPagePlayed();
// The value of the script in the page, as text; empty when there is no page, it failed, or no
// answer came within `wait`.
std::string KorhostPageValue(const std::string& script, std::chrono::milliseconds wait = std::chrono::seconds(10));
// A person's choice in one of the page's lists (`list` is the element's id); an empty value
// keeps what the page proposes. `what` names it in words, `option` is korhost's option for it.
struct KorhostPagePick {
  const char* list;
  std::string value;
  const char* what;
  const char* option;
};
// How the person's turn at the page went.
enum class KorhostPageTurn {
  NotReady,  // `ready` did not hold within the limit (or there is no page, or a new one loads)
  Played,    // every choice made and `click` clicked; `chosen` holds the values, in order
  Moved,     // a choice took `click` away (the page goes to another page for it): `chosen` holds
             // the values up to that one, nothing more was chosen or clicked
  Refused,   // a list has no such value: told (what it offers, which option chooses), nothing clicked
};
// The person's whole turn, as one script in the page: waits up to `limit` for `ready` to hold
// (the page checks it every few milliseconds itself), then makes the choices one after the
// other and, when the page offered each, clicks the element `click`. Done in one go, the page
// is played in the state it was found ready in, with no round trip between the steps; the
// document is marked played (window.korhostPlayed), so that it is never played twice. The
// journal then tells `readyNote` and each choice. The page's answer is waited for `limit` and
// `answerWait` more at most (a busy page answers late).
KorhostPageTurn KorhostPlayPage(KorhostJournal& journal, const std::string& ready, const std::string& readyNote,
                                const std::vector<KorhostPagePick>& picks, const char* click,
                                std::chrono::milliseconds limit, std::chrono::milliseconds answerWait,
                                std::vector<std::string>& chosen);
// A PNG of the page into `file`; nothing when `file` is empty.
void KorhostSaveScreenshot(KorhostJournal& journal, const std::string& file);
