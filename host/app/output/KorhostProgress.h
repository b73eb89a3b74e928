#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

// The upload progress line while the host's HTTP client sends a request body: on a terminal a
// bar redrawn in place with bytes, percent, rate and the time left; otherwise a plain line at
// every tenth of the way, so logs stay readable. The whole is drawn once, however often the
// client reports it while the server answers. Installed while the object lives; a cancelled
// section stops the transfer.
class KorhostProgress {
 public:
  KorhostProgress(std::FILE* out, bool shown);
  ~KorhostProgress();
  KorhostProgress(const KorhostProgress&) = delete;
  KorhostProgress& operator=(const KorhostProgress&) = delete;

  // Ends a bar drawn on `out` without its newline, so that the next line starts on its own.
  static void EndOpenLine(std::FILE* out);
  // Draws `line` on a terminal in place of the bar drawn last, without its newline; `EraseOpenLine`
  // takes it away again, leaving the cursor at the start of the empty line.
  static void DrawInPlace(std::FILE* out, const std::string& line);
  static void EraseOpenLine(std::FILE* out);
  // "0.4 s", "12 s", "3 min 05 s", "1 h 02 min".
  static std::string Duration(double seconds);
  // "[#######.......]" for `part` of `whole`.
  static std::string Bar(double part, double whole);

 private:
  bool OnProgress(std::uint64_t sent, std::uint64_t total);
  void Draw(std::uint64_t sent, std::uint64_t total, bool last);

  std::FILE* _Out;
  bool _Shown;
  bool _Terminal;
  bool _Started = false;
  bool _Done = false;
  int _LastTenth = -1;
  std::uint64_t _Total = 0;
  std::chrono::steady_clock::time_point _Start;
  std::chrono::steady_clock::time_point _LastDraw;
};
