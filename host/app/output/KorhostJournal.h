#pragma once
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "host/web/KORHttpJournal.h"

// How much of the journal a person sees: -q nothing but results and failures; by default the
// steps one follows (module loaded, page ready, signed in, the upload's progress, notices); -v
// everything, requests and host internals included.
enum class KorhostVerbosity { Quiet, Normal, Verbose };

// korhost's journal: every HTTP exchange of the host printed as it ends (addresses as the host
// journal masks them, no header values, no bodies), and kept so that a failure can be explained
// from what was actually seen.
class KorhostJournal {
 public:
  // Prints to `out` while the object lives, as much as `verbosity` asks for.
  KorhostJournal(std::FILE* out, KorhostVerbosity verbosity);
  ~KorhostJournal();
  KorhostJournal(const KorhostJournal&) = delete;
  KorhostJournal& operator=(const KorhostJournal&) = delete;
  // A flow that stopped its own upload (the dry run) shows the module's notices only with -v.
  void SetNoticesAsDetail(bool detail) { _NoticesAsDetail = detail; }
  bool NoticesAsDetail() const { return _NoticesAsDetail; }

  // A step a person follows, in the journal's layout.
  void Note(const std::string& text) const;
  // A line only -v shows: requests, host internals, the choices made on the way.
  void Detail(const std::string& text) const;
  // A notice as its window shows it, line by line: the first as a step (Note) or as a Detail, the
  // later ones indented under it.
  void Notice(const std::string& text, bool asDetail) const;
  // Something asked for that did not come about while the command itself went on (--open without
  // a display): -q shows it too, as it shows failures.
  void Warn(const std::string& text) const { Line(text); }
  KorhostVerbosity Verbosity() const { return _Verbosity; }

  const std::vector<KORHttpExchange>& Exchanges() const { return _Exchanges; }
  // The latest exchange from position `from` on that got no answer or an HTTP error status.
  std::optional<KORHttpExchange> LastFailed(size_t from = 0) const;
  // Forgets the exchanges from position `from` on: korhost's own probes that explain nothing.
  void Forget(size_t from) { if (from < _Exchanges.size()) _Exchanges.resize(from); }
  // When the community's session token first arrived (the sign-in was complete); unset before.
  std::optional<std::chrono::steady_clock::time_point> SignedInAt() const { return _SignedInAt; }

 private:
  void Print(const KORHttpExchange& exchange);
  void Line(const std::string& text) const;

  std::FILE* _Out;
  KorhostVerbosity _Verbosity;
  std::vector<KORHttpExchange> _Exchanges;
  std::optional<std::chrono::steady_clock::time_point> _SignedInAt;
  bool _NoticesAsDetail = false;
};

// "31.4 MB", "812 kB", "1.57 GB": sizes as a person reads them, in the decimal units the share
// notices and the web pages use (1 MB is 1,000,000 bytes).
std::string KorhostSize(double bytes);
// A server's size limit as the module's "File too large" notice tells it: whole megabytes, the
// fraction dropped ("104 MB" for 104,857,600 bytes), so that korhost and the notice agree; a limit
// below 1 MB in kB as KorhostSize tells it.
std::string KorhostLimitSize(long long bytes);
