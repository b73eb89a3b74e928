#pragma once
#include <chrono>
#include <cstdio>

#include "host/import/KORImportProgressHook.h"

class KorhostJournal;

// How far the import of a CAD or mesh file has come while korhost opens it, once it has taken a
// second (a quick import shows nothing but its outcome): on a terminal a bar redrawn in place
// with the phase, how far it is and the time so far, taken away when the file is open; otherwise
// a journal line as each phase begins and every half minute within a long one. -q shows none.
// Installed while the object lives.
class KorhostImportProgress {
 public:
  KorhostImportProgress(const KorhostJournal& journal, std::FILE* out);
  ~KorhostImportProgress();
  KorhostImportProgress(const KorhostImportProgress&) = delete;
  KorhostImportProgress& operator=(const KorhostImportProgress&) = delete;

 private:
  void OnReport(const KORImportProgressReport& report);

  const KorhostJournal& _Journal;
  std::FILE* _Out;
  bool _Terminal;
  bool _Drawn = false;
  int _LinePhase = -1;  // of the last journal line
  std::chrono::steady_clock::duration _LineAt{}, _DrawnAt{};
};
