/*
 * Records each HTTP exchange the host reports while the object lives and prints a line for it.
 * Quiet drops the lines but not the records, so LastFailed can still find what went wrong.
 */
#include "host/app/KorhostJournal.h"

#include <cmath>

#include "host/app/KorhostPrintable.h"

KorhostJournal::KorhostJournal(std::FILE* out, bool quiet) : _Out(out), _Quiet(quiet) {
  // Synchronous transfers report on korhost's own thread; asynchronous ones through the event
  // loop, which korhost also turns on that thread: no lock is needed.
  KORHttpJournal::SetObserver([this](const KORHttpExchange& exchange) {
    _Exchanges.push_back(exchange);
    Print(exchange);
  });
}

// The observer holds a pointer to this object and must not outlive it.
KorhostJournal::~KorhostJournal() { KORHttpJournal::SetObserver({}); }

void KorhostJournal::Note(const std::string& text) const {
  if (_Quiet) return;
  KorhostPrintLine(_Out, "korhost: " + text);
}

std::optional<KORHttpExchange> KorhostJournal::LastFailed(size_t from) const {
  // Goes from the newest back, with i one above the index so that the unsigned count never passes
  // below zero. With five exchanges and from = 3 it looks at 4, then 3; with from at the size or
  // beyond it looks at none.
  for (size_t i = _Exchanges.size(); i > from; --i)
    if (!_Exchanges[i - 1].error.empty() || _Exchanges[i - 1].status >= 400) return _Exchanges[i - 1];
  return std::nullopt;
}

void KorhostJournal::Print(const KORHttpExchange& e) const {
  if (_Quiet) return;
  std::string line = "request " + e.method + " " + e.address + ": ";
  if (!e.error.empty()) {
    line += "no answer (" + e.error + ")";
  } else {
    line += std::to_string(e.status);
    if (e.redirects > 0) line += " after " + std::to_string(e.redirects) + " redirect" + (e.redirects > 1 ? "s" : "") + " to " + e.finalAddress;
  }
  if (e.bytesSent > 0) line += ", " + KorhostSize(static_cast<double>(e.bytesSent)) + " sent";
  KorhostPrintLine(_Out, "korhost: " + line);
}

// The unit is chosen before rounding: 22500000 bytes give 21.46 and so "21.5 MB", 21000000 give
// 20.03 and so "20 MB", while one byte less than a megabyte reads "1024 kB".
std::string KorhostSize(double bytes) {
  char text[32];
  constexpr double kB = 1024.0, MB = 1024.0 * 1024.0;
  if (bytes >= MB) {
    const double mb = bytes / MB;
    // Whole megabytes without a decimal ("20 MB"), others with one ("31.4 MB").
    if (std::fabs(mb - std::round(mb)) < 0.05) std::snprintf(text, sizeof text, "%.0f MB", std::round(mb));
    else std::snprintf(text, sizeof text, "%.1f MB", mb);
  } else if (bytes >= kB) {
    std::snprintf(text, sizeof text, "%.0f kB", bytes / kB);
  } else {
    std::snprintf(text, sizeof text, "%.0f bytes", bytes);
  }
  return text;
}
