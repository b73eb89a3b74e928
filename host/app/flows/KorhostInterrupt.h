#pragma once

// Ctrl-C, SIGTERM or SIGHUP while korhost sends an upload or runs a flow: the first one asks the
// work to stop (the progress hook answers "cancel" at its next chunk, so the request ends cleanly
// and nothing is half reported; a flow closes its browser and removes its files); a second one,
// or one outside such a section, ends korhost at once.
class KorhostCancellableSection {
 public:
  KorhostCancellableSection();
  ~KorhostCancellableSection();
  KorhostCancellableSection(const KorhostCancellableSection&) = delete;
  KorhostCancellableSection& operator=(const KorhostCancellableSection&) = delete;

  static bool CancelRequested();
};
