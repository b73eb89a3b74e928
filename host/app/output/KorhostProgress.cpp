/*
 * Draws the progress of request bodies and manages the one unfinished line a bar leaves on a
 * stream. The transfer hook calls OnProgress, which decides whether a redraw is due, and Draw
 * composes the figures. The static helpers share `openLine`, so other writers can end or erase a
 * bar they did not draw.
 */
#include "host/app/output/KorhostProgress.h"

#include <unistd.h>

#include <algorithm>
#include <string>

#include "host/app/flows/KorhostInterrupt.h"
#include "host/app/output/KorhostJournal.h"
#include "host/web/KORHttpTransferProgress.h"

namespace {

// The stream whose last line is a bar without its newline; korhost's own thread alone draws.
std::FILE* openLine = nullptr;

}  // namespace

KorhostProgress::KorhostProgress(std::FILE* out, bool shown)
    : _Out(out), _Shown(shown), _Terminal(isatty(fileno(out)) == 1) {
  KORHttpTransferProgress::SetHook([this](std::uint64_t sent, std::uint64_t total) { return OnProgress(sent, total); });
}

// A transfer that broke off leaves its bar without a newline, which is written here once no more
// reports can come.
KorhostProgress::~KorhostProgress() {
  KORHttpTransferProgress::SetHook({});
  EndOpenLine(_Out);
}

// Does nothing unless the open bar is on this stream, so it can be called before every line.
void KorhostProgress::EndOpenLine(std::FILE* out) {
  if (openLine != out) return;
  openLine = nullptr;
  std::fputc('\n', out);
}

void KorhostProgress::DrawInPlace(std::FILE* out, const std::string& line) {
  // Only one open line is remembered, so a bar on another stream gets its newline before it is
  // forgotten.
  if (openLine && openLine != out) EndOpenLine(openLine);
  // The escape clears what a longer earlier line left to the right of the new one.
  std::fprintf(out, "\r%s\x1b[K", line.c_str());
  openLine = out;
}

void KorhostProgress::EraseOpenLine(std::FILE* out) {
  if (openLine != out) return;
  openLine = nullptr;
  std::fputs("\r\x1b[K", out);
  std::fflush(out);
}

std::string KorhostProgress::Duration(double seconds) {
  const long s = static_cast<long>(seconds + 0.5);
  char text[32];
  // The limit is 9.95 because 9.96 would print as "10.0 s"; it reads "10 s" instead. The later
  // branches test the rounded seconds, so 59.6 gives "1 min 00 s", not "60 s".
  if (seconds < 9.95) std::snprintf(text, sizeof text, "%.1f s", seconds);
  else if (s < 60) std::snprintf(text, sizeof text, "%ld s", s);
  else if (s < 3600) std::snprintf(text, sizeof text, "%ld min %02ld s", s / 60, s % 60);
  else std::snprintf(text, sizeof text, "%ld h %02ld min", s / 3600, s % 3600 / 60);
  return text;
}

std::string KorhostProgress::Bar(double part, double whole) {
  constexpr int kWidth = 30;
  const int filled = whole > 0 ? static_cast<int>(std::clamp(part * kWidth / whole, 0.0, double{kWidth})) : 0;
  return "[" + std::string(static_cast<size_t>(filled), '#') + std::string(static_cast<size_t>(kWidth - filled), '.') + "]";
}

bool KorhostProgress::OnProgress(std::uint64_t sent, std::uint64_t total) {
  const auto now = std::chrono::steady_clock::now();
  // A second body of the same size is noticed by its count falling below the total after the first
  // was done.
  if (!_Started || total != _Total || (_Done && sent < total)) {
    // Each request body is a transfer of its own.
    _Started = true;
    _Done = false;
    _LastTenth = -1;
    _Total = total;
    _Start = now;
    // Set a second back so that the first report passes the 100 ms test and draws at once.
    _LastDraw = now - std::chrono::seconds(1);
  }
  if (_Shown && total > 0 && !_Done) {
    const bool last = sent >= total;
    if (_Terminal) {
      // A redraw ten times a second is enough for the eye and costs nothing against the transfer.
      if (last || now - _LastDraw >= std::chrono::milliseconds(100)) {
        _LastDraw = now;
        Draw(sent, total, last);
      }
    } else {
      // Runs from 0 to 10; a jump from 12% to 45% goes from 1 to 4 and prints one line.
      const int tenth = static_cast<int>(sent * 10 / total);
      if (tenth != _LastTenth) {
        _LastTenth = tenth;
        Draw(sent, total, last);
      }
    }
    _Done = last;
  }
  // Answered on each report, drawn or not, so cancelling also works with the bar hidden.
  return !KorhostCancellableSection::CancelRequested();
}

void KorhostProgress::Draw(std::uint64_t sent, std::uint64_t total, bool last) {
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - _Start).count();
  const int percent = static_cast<int>(sent * 100 / total);
  // The average since this body's first report: 20 MB of 50 MB after 4 s is 5 MB/s, which leaves
  // "6.0 s".
  const double rate = seconds > 0 ? static_cast<double>(sent) / seconds : 0;
  std::string figures = KorhostSize(static_cast<double>(sent)) + " of " + KorhostSize(static_cast<double>(total)) + ", " +
                        std::to_string(percent) + "%, " + (rate > 0 ? KorhostSize(rate) + "/s" : "-");
  if (last) figures += ", in " + Duration(seconds);
  // The time left once the rate has had a quarter of a second to settle.
  else if (rate > 0 && seconds >= 0.25) figures += ", " + Duration(static_cast<double>(total - sent) / rate) + " left";
  if (_Terminal) {
    DrawInPlace(_Out, "korhost: upload " + Bar(static_cast<double>(sent), static_cast<double>(total)) + " " + figures);
    if (last) EndOpenLine(_Out);
  } else {
    std::fprintf(_Out, "korhost: upload %s\n", figures.c_str());
  }
  std::fflush(_Out);
}
