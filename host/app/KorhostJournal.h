#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "host/web/KORHttpJournal.h"

// korhost's journal: every HTTP exchange of the host printed as it ends (addresses as the host
// journal masks them, no header values, no bodies), and kept so that a failure can be explained
// from what was actually seen.
class KorhostJournal {
 public:
  // Prints to `out` while the object lives; `quiet` keeps the lines to itself.
  KorhostJournal(std::FILE* out, bool quiet);
  ~KorhostJournal();
  KorhostJournal(const KorhostJournal&) = delete;
  KorhostJournal& operator=(const KorhostJournal&) = delete;

  // A line of korhost's own (a step, a result), in the journal's layout.
  void Note(const std::string& text) const;

  const std::vector<KORHttpExchange>& Exchanges() const { return _Exchanges; }
  // The latest exchange from position `from` on that got no answer or an HTTP error status.
  std::optional<KORHttpExchange> LastFailed(size_t from = 0) const;

 private:
  void Print(const KORHttpExchange& exchange) const;

  std::FILE* _Out;
  bool _Quiet;
  std::vector<KORHttpExchange> _Exchanges;
};

// "31.4 MB", "812 kB", "20 MB": sizes as a person reads them, in the binary units the server's
// limits are set in (20971520 bytes is "20 MB").
std::string KorhostSize(double bytes);
