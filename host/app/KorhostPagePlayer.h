#pragma once
#include <chrono>
#include <optional>
#include <string>

#include "host/app/KorhostJournal.h"

class KORChromiumBrowser;

// The person who plays the share page when korhost runs headless: reads the page, picks in its
// lists and takes its screenshot, through the browser of the share panel.

// The browser showing the share panel's page; null before the panel has one. Its state may be
// read from a nested turn too (whether the page still runs, which notifications wait).
KORChromiumBrowser* KorhostPanelBrowser();
// Whether the expression holds in the page now; false when there is no page.
bool KorhostPageHolds(const std::string& expression);
// Whether the expression comes to hold in the page within `limit`: the page checks it every few
// milliseconds itself, so korhost hears of it at once; false when there is no page, or the page
// went (a new document loads) before it held.
bool KorhostPageWaitFor(const std::string& expression, std::chrono::milliseconds limit);
// Marks the document the panel shows now (window.korhostPlayed), so that a wait for the next
// share's page does not take it for the new one; nothing when there is no page.
void KorhostMarkPagePlayed();
// The value of the script in the page, as text; empty when there is no page or it failed.
std::string KorhostPageValue(const std::string& script);
// A person's choice in one of the page's lists; empty keeps what the page proposes. Answers the
// value chosen, or nothing (after telling what the page offers and that `option` chooses) when
// the list has no such value.
std::optional<std::string> KorhostPick(KorhostJournal& journal, const char* list, const std::string& value,
                                       const char* what, const char* option);
// A PNG of the page into `file`; nothing when `file` is empty.
void KorhostSaveScreenshot(KorhostJournal& journal, const std::string& file);
