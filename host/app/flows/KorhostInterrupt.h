#pragma once
#include <chrono>

// Ctrl-C, SIGTERM or SIGHUP while korhost runs a flow or sends an upload: the first one asks the
// work to stop (the host's long steps, transfers and the export, ask between their pieces and
// fail as cancelled, so the request ends cleanly and nothing is half reported; a flow closes its
// browser and removes its files); a second one, or one outside such a section, ends korhost at
// once. Sections nest: the outermost one installs the handlers and forgets an earlier request,
// inner ones keep what was asked.
//
// A flow's deadline (--timeout) stops the host's steps the same way once it has passed, so a
// slow server holds korhost no longer than the deadline.
class KorhostCancellableSection {
 public:
  KorhostCancellableSection();
  ~KorhostCancellableSection();
  KorhostCancellableSection(const KorhostCancellableSection&) = delete;
  KorhostCancellableSection& operator=(const KorhostCancellableSection&) = delete;

  static bool CancelRequested();
  // The time after which the host's steps stop; none before the first call or after Clear.
  static void SetDeadline(std::chrono::steady_clock::time_point at);
  static void ClearDeadline();
  static bool DeadlinePassed();
};
