/*
 * Shows how far an upload has come and passes a Ctrl-C on to the transfer through the hook's
 * answer. A terminal gets one bar redrawn in place; any other output gets a new line when another
 * tenth is reached.
 */
#include "host/app/KorhostProgress.h"

#include <unistd.h>

#include <string>

#include "host/app/KorhostInterrupt.h"
#include "host/app/KorhostJournal.h"
#include "host/web/KORHttpTransferProgress.h"

KorhostProgress::KorhostProgress(std::FILE* out, bool quiet)
    : _Out(out), _Quiet(quiet), _Terminal(isatty(fileno(out)) == 1) {
  KORHttpTransferProgress::SetHook([this](std::uint64_t sent, std::uint64_t total) { return OnProgress(sent, total); });
}

KorhostProgress::~KorhostProgress() {
  KORHttpTransferProgress::SetHook({});
  // A bar that did not reach its end leaves the cursor on its line; later output must start on a
  // new one.
  if (_LineOpen) std::fputc('\n', _Out);
}

bool KorhostProgress::OnProgress(std::uint64_t sent, std::uint64_t total) {
  const auto now = std::chrono::steady_clock::now();
  if (!_Started) {
    _Started = true;
    _Start = now;
    // Dated a second back so that the first call draws at once.
    _LastDraw = now - std::chrono::seconds(1);
  }
  // A total of zero is skipped because the shares below divide by it.
  if (!_Quiet && total > 0) {
    const bool last = sent >= total;
    if (_Terminal) {
      // A redraw ten times a second is enough for the eye and costs nothing against the transfer.
      if (last || now - _LastDraw >= std::chrono::milliseconds(100)) {
        _LastDraw = now;
        Draw(sent, total, last);
      }
    } else {
      // With 5 of 20 MB sent the tenth is 2, and nothing more is printed until 6 MB make it 3.
      const int tenth = static_cast<int>(sent * 10 / total);
      if (tenth != _LastTenth) {
        _LastTenth = tenth;
        Draw(sent, total, last);
      }
    }
  }
  // Asked on each call, also when quiet, so Ctrl-C works without progress lines.
  return !KorhostCancellableSection::CancelRequested();
}

void KorhostProgress::Draw(std::uint64_t sent, std::uint64_t total, bool last) {
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - _Start).count();
  const int percent = static_cast<int>(sent * 100 / total);
  std::string rate = seconds > 0 && sent > 0 ? KorhostSize(static_cast<double>(sent) / seconds) + "/s" : "-";
  std::string figures = KorhostSize(static_cast<double>(sent)) + " of " + KorhostSize(static_cast<double>(total)) + ", " +
                        std::to_string(percent) + "%, " + rate;
  if (_Terminal) {
    constexpr int kWidth = 30;
    // With 8 of 20 MB sent, 12 of the 30 places are filled. Sent must not exceed total, since the
    // dots take the places left over.
    const int filled = static_cast<int>(sent * kWidth / total);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kWidth - filled), '.');
    // The carriage return goes back to the line's start, and the escape sequence erases what a
    // longer earlier text left behind.
    std::fprintf(_Out, "\rkorhost: upload [%s] %s\x1b[K", bar.c_str(), figures.c_str());
    _LineOpen = !last;
    if (last) std::fputc('\n', _Out);
  } else {
    std::fprintf(_Out, "korhost: upload %s\n", figures.c_str());
  }
  std::fflush(_Out);
}
