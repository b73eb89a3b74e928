#pragma once
#include <functional>
#include <string>

#include <LUMPublishCommon/platform/KORResult.h>

#include "host/app/flows/KorhostDeadline.h"
#include "host/app/output/KorhostJournal.h"

// korhost --show: while the object lives, the host's logon panel shows the CAS page in a sign-in
// window of the host's own (an application window titled with korhost's name and the CAS server,
// the keyboard in the user-name field). The window closes as soon as the CAS server sends it back
// to the service, before that page loads; its cookies (the ticket-granting cookie) are copied into
// the shared store, and the shared client opens the service's session itself.
//
// The logon ends without a sign-in when the person closes the window, when the flow's deadline
// passes, and when the share that asked for it is gone: `shareGone` is asked (from the nested turn
// the logon waits in, so it may look only at host state) and answers why, or an empty text while
// the share goes on. A logon asked for a share that is gone answers at once, without a window.
// A second window right after one closed without a sign-in says why it is back.
class KorhostVisibleLogon {
 public:
  KorhostVisibleLogon(KorhostJournal& journal, const KorhostDeadline& deadline, std::function<std::string()> shareGone);
  ~KorhostVisibleLogon();
  KorhostVisibleLogon(const KorhostVisibleLogon&) = delete;
  KorhostVisibleLogon& operator=(const KorhostVisibleLogon&) = delete;

  // Whether a logon ended because the deadline passed.
  bool TimedOut() const { return _TimedOut; }

 private:
  HRESULT LogOn(const std::string& loginAddress);

  KorhostJournal& _Journal;
  const KorhostDeadline& _Deadline;
  std::function<std::string()> _ShareGone;
  bool _ClosedBefore = false;  // the last window was closed by the person, first of its login
  bool _TimedOut = false;
};
