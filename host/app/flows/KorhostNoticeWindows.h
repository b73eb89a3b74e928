#pragma once
#include <functional>
#include <string>

#include "host/app/flows/KorhostDeadline.h"
#include "host/app/output/KorhostJournal.h"
#include "host/frame/KORFrmHostControls.h"

// korhost --show: every notice box the frame shows appears in a small window of korhost's own,
// titled with the box's title, with its text and an OK button that has the keyboard. The box
// waits, as a modal box does (the loop runs only the host's own work), until the person clicks OK,
// presses Enter or Escape, or closes the window; all of these answer "OK". When the flow's
// deadline passes the window closes and the box is answered "Close". A notice of a share that is
// gone (`shareGone` answers why) is answered "OK" without a window: nobody is there to read it.
class KorhostNoticeWindows {
 public:
  KorhostNoticeWindows(KorhostJournal& journal, const KorhostDeadline& deadline, std::function<std::string()> shareGone);
  KorhostNoticeWindows(const KorhostNoticeWindows&) = delete;
  KorhostNoticeWindows& operator=(const KorhostNoticeWindows&) = delete;

  // The answer of the box, after the person gave it.
  std::string Show(const KORFrmHostControls::DialogView& view);
  // Whether a notice was left unanswered until the deadline.
  bool TimedOut() const { return _TimedOut; }

 private:
  KorhostJournal& _Journal;
  const KorhostDeadline& _Deadline;
  std::function<std::string()> _ShareGone;
  bool _TimedOut = false;
};
