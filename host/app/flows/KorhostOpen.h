#pragma once
#include <string>

#include "host/app/output/KorhostJournal.h"

// --open: the media page in the person's browser, through xdg-open, when there is a display to
// show it on (DISPLAY or WAYLAND_DISPLAY); otherwise korhost says it cannot, and the address
// printed with the result is the way there. The browser gets the address as one argument, never
// through a shell, and none of korhost's secrets in its environment. A failure to open is told,
// and changes nothing of the command's outcome.
void KorhostOpenInBrowser(KorhostJournal& journal, const std::string& address);
