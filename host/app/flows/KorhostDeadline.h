#pragma once
#include <chrono>
#include <string>

// The one bound of a korhost flow (--timeout): set when the flow starts, shared by every wait in
// it (the page, the sign-in window, a notice), so the whole flow ends by then.
class KorhostDeadline {
 public:
  using Clock = std::chrono::steady_clock;
  explicit KorhostDeadline(int seconds) : _Seconds(seconds), _At(Clock::now() + std::chrono::seconds(seconds)) {}

  bool Passed() const { return Clock::now() >= _At; }
  std::chrono::milliseconds Left() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(_At - Clock::now());
    return left.count() > 0 ? left : std::chrono::milliseconds(0);
  }
  int Seconds() const { return _Seconds; }
  // "--timeout (120 s)", for the sentence that tells a person the flow ran out of time.
  std::string Text() const { return "--timeout (" + std::to_string(_Seconds) + " s)"; }

 private:
  int _Seconds;
  Clock::time_point _At;
};
