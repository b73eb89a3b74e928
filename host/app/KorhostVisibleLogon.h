#pragma once
#include "host/app/KorhostJournal.h"

// korhost --show: while the object lives, the host's logon panel shows the CAS page itself in a
// browser window; the person logs on there, and the browser's cookies (the ticket-granting cookie
// and the community's session) are copied into the shared store. Closing the window cancels.
class KorhostVisibleLogon {
 public:
  KorhostVisibleLogon(KorhostJournal& journal, int timeoutSeconds);
  ~KorhostVisibleLogon();
  KorhostVisibleLogon(const KorhostVisibleLogon&) = delete;
  KorhostVisibleLogon& operator=(const KorhostVisibleLogon&) = delete;
};
