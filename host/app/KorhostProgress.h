#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>

// The upload progress line while the host's HTTP client sends a request body: on a terminal a
// bar redrawn in place with bytes, percent and rate; otherwise a plain line at every tenth of
// the way, so logs stay readable. Installed while the object lives; a cancelled section stops
// the transfer.
class KorhostProgress {
 public:
  KorhostProgress(std::FILE* out, bool quiet);
  ~KorhostProgress();
  KorhostProgress(const KorhostProgress&) = delete;
  KorhostProgress& operator=(const KorhostProgress&) = delete;

 private:
  bool OnProgress(std::uint64_t sent, std::uint64_t total);
  void Draw(std::uint64_t sent, std::uint64_t total, bool last);

  std::FILE* _Out;
  bool _Quiet;
  bool _Terminal;
  bool _Started = false;
  bool _LineOpen = false;
  int _LastTenth = -1;
  std::chrono::steady_clock::time_point _Start;
  std::chrono::steady_clock::time_point _LastDraw;
};
