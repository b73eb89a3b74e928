#pragma once

// Ctrl-C while korhost sends an upload: the first one asks the transfer to stop (the progress
// hook answers "cancel" at its next chunk, so the request ends cleanly and nothing is half
// reported); a second one, or one outside such a section, ends korhost at once.
class KorhostCancellableSection {
 public:
  KorhostCancellableSection();
  ~KorhostCancellableSection();
  KorhostCancellableSection(const KorhostCancellableSection&) = delete;
  KorhostCancellableSection& operator=(const KorhostCancellableSection&) = delete;

  static bool CancelRequested();
};
