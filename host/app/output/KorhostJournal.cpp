/*
 * Keeps the HTTP exchanges that the observer hands over and writes korhost's lines to one stream.
 * An exchange is stored first and then goes through Print to Detail, so LastFailed can find it
 * even when the verbosity printed nothing. Note, Detail and Notice decide by verbosity whether to
 * speak; Line then closes a progress bar left open on the stream before it writes.
 */
#include "host/app/output/KorhostJournal.h"

#include <cmath>

#include "host/app/output/KorhostPrintable.h"
#include "host/app/output/KorhostProgress.h"

KorhostJournal::KorhostJournal(std::FILE* out, KorhostVerbosity verbosity) : _Out(out), _Verbosity(verbosity) {
  // Synchronous transfers report on korhost's own thread; asynchronous ones through the event
  // loop, which korhost also turns on that thread: no lock is needed.
  KORHttpJournal::SetObserver([this](const KORHttpExchange& exchange) {
    _Exchanges.push_back(exchange);
    Print(exchange);
  });
}

// The observer holds a pointer to this object, so it has to go before the exchanges do.
KorhostJournal::~KorhostJournal() { KORHttpJournal::SetObserver({}); }

void KorhostJournal::Line(const std::string& text) const {
  KorhostProgress::EndOpenLine(_Out);
  KorhostPrintLine(_Out, "korhost: " + text);
}

void KorhostJournal::Note(const std::string& text) const {
  if (_Verbosity != KorhostVerbosity::Quiet) Line(text);
}

void KorhostJournal::Detail(const std::string& text) const {
  if (_Verbosity == KorhostVerbosity::Verbose) Line(text);
}

void KorhostJournal::Notice(const std::string& text, bool asDetail) const {
  if (_Verbosity == KorhostVerbosity::Quiet || (asDetail && _Verbosity != KorhostVerbosity::Verbose)) return;
  const std::vector<std::string> lines = KorhostLines(text);
  for (size_t i = 0; i < lines.size(); ++i) Line(i == 0 ? lines[i] : "  " + lines[i]);
}

std::optional<KORHttpExchange> KorhostJournal::LastFailed(size_t from) const {
  // Counting one above the index lets the unsigned counter stop at `from` without wrapping; a
  // `from` at or past the end finds nothing.
  for (size_t i = _Exchanges.size(); i > from; --i)
    if (!_Exchanges[i - 1].error.empty() || _Exchanges[i - 1].status >= 400) return _Exchanges[i - 1];
  return std::nullopt;
}

void KorhostJournal::Print(const KORHttpExchange& e) {
  std::string line = "request " + e.method + " " + e.address + ": ";
  if (!e.error.empty()) {
    line += "no answer (" + e.error + ")";
  } else {
    line += std::to_string(e.status);
    if (e.redirects > 0) line += " after " + std::to_string(e.redirects) + " redirect" + (e.redirects > 1 ? "s" : "") + " to " + e.finalAddress;
  }
  if (e.bytesSent > 0) line += ", " + KorhostSize(static_cast<double>(e.bytesSent)) + " sent";
  Detail(line);
  // The session token is the last step of every sign-in, the module's as korhost's own.
  constexpr std::string_view token = "api/index/tk";
  // The size test comes before the subtraction, which would wrap on a shorter address. Once set,
  // the time stays: a later token request does not announce the sign-in again.
  if (!_SignedInAt && e.error.empty() && e.status == 200 && e.address.size() >= token.size() &&
      e.address.compare(e.address.size() - token.size(), token.size(), token) == 0) {
    _SignedInAt = std::chrono::steady_clock::now();
    Note("signed in to " + e.address.substr(0, e.address.size() - token.size()));
  }
}

std::string KorhostSize(double bytes) {
  struct Unit {
    double size;
    const char* name;
  };
  constexpr Unit units[] = {{1e9, "GB"}, {1e6, "MB"}, {1e3, "kB"}};
  for (const Unit& unit : units) {
    if (bytes < unit.size * 0.9995) continue;  // 999,700 bytes read "1 MB", not "1000 kB"
    const double value = bytes / unit.size;
    // Three figures at most ("1.57 GB", "31.4 MB", "812 kB"), no trailing zeros ("20 MB").
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", value < 10 ? 2 : value < 100 ? 1 : 0, value);
    std::string number = text;
    // Zeros go only after a decimal point: 20,000,000 bytes give "20.0" and then "20", while the
    // "120" of 120,000 bytes keeps its zero.
    if (number.find('.') != std::string::npos) {
      while (number.back() == '0') number.pop_back();
      if (number.back() == '.') number.pop_back();
    }
    return number + " " + unit.name;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.0f bytes", bytes);
  return text;
}

std::string KorhostLimitSize(long long bytes) {
  // From here on the division drops the fraction: 1,999,999 bytes read "1 MB", where KorhostSize
  // would round to "2 MB".
  if (bytes < 1000000) return KorhostSize(static_cast<double>(bytes));
  return std::to_string(bytes / 1000000) + " MB";
}
