#include "host/app/output/KorhostImportProgress.h"

#include <unistd.h>

#include <algorithm>
#include <string>

#include "host/app/output/KorhostJournal.h"
#include "host/app/output/KorhostPrintable.h"
#include "host/app/output/KorhostProgress.h"

namespace {

using namespace std::chrono_literals;

// How far the phase is, 0 to 1, or below 0 when it does not count its steps. Reading a file is
// as far as the library's steps or as its reader has come through the file, whichever is more.
double Fraction(const KORImportProgressReport& report) {
  const KORImportStatus& status = report.Status;
  double done = status.Done;
  if (status.Phase == KORImportPhase::Reading && report.FileBytes > 0)
    done = std::max(done, static_cast<double>(status.BytesRead) / static_cast<double>(report.FileBytes));
  return done > 0 ? std::min(done, 1.0) : -1;
}

// "translating its entities into shapes, 34%, 22 s"; reading says how much of the file was read.
std::string Figures(const KORImportProgressReport& report) {
  std::string text = KORImportPhaseText(report.Status.Phase);
  const double done = Fraction(report);
  if (done >= 0) text += ", " + std::to_string(static_cast<int>(done * 100)) + "%";
  if (report.Status.Phase == KORImportPhase::Reading && report.FileBytes > 0 && report.Status.BytesRead > 0)
    text += " (" + KorhostSize(static_cast<double>(report.Status.BytesRead)) + " of " +
            KorhostSize(static_cast<double>(report.FileBytes)) + ")";
  return text + ", " + KorhostProgress::Duration(std::chrono::duration<double>(report.Elapsed).count());
}

}  // namespace

KorhostImportProgress::KorhostImportProgress(const KorhostJournal& journal, std::FILE* out)
    : _Journal(journal), _Out(out), _Terminal(isatty(fileno(out)) == 1) {
  KORImportProgressHook::SetHook([this](const KORImportProgressReport& report) {
    OnReport(report);
    return true;  // Ctrl-C and the flow's deadline stop the import through the host's own word
  });
}

KorhostImportProgress::~KorhostImportProgress() {
  KORImportProgressHook::SetHook({});
  if (_Drawn) KorhostProgress::EraseOpenLine(_Out);
}

void KorhostImportProgress::OnReport(const KORImportProgressReport& report) {
  if (_Journal.Verbosity() == KorhostVerbosity::Quiet || report.Elapsed < 1s) return;
  const std::string what = "reading " + KorhostPrintable(report.File) + ": ";
  if (_Terminal) {
    // Ten redraws a second are enough for the eye.
    if (_Drawn && report.Elapsed - _DrawnAt < 100ms) return;
    const double done = Fraction(report);
    KorhostProgress::DrawInPlace(_Out, "korhost: " + what + KorhostProgress::Bar(done > 0 ? done : 0, 1) + " " +
                                           Figures(report));
    std::fflush(_Out);
    _Drawn = true;
    _DrawnAt = report.Elapsed;
    return;
  }
  const int phase = static_cast<int>(report.Status.Phase);
  if (phase == _LinePhase && report.Elapsed - _LineAt < 30s) return;
  _Journal.Note(what + (phase == _LinePhase ? "still " : "") + Figures(report));
  _LinePhase = phase;
  _LineAt = report.Elapsed;
}
