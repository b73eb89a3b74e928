/*
 * Turns a typed duration into whole seconds: it reads a number and its unit from left to right,
 * adds each pair to a sum and gives the text up at the first piece that does not fit.
 */
#include "host/app/cli/KorhostDuration.h"

#include <cctype>
#include <climits>
#include <cstdint>

std::optional<int> KorhostParseDuration(const std::string& text) {
  std::int64_t total = 0;
  size_t at = 0;
  bool bare = false;  // a number without unit, allowed only alone
  int parts = 0;
  while (at < text.size()) {
    std::int64_t number = 0;
    const size_t digits = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
      number = number * 10 + (text[at] - '0');
      // Checked after each digit, so a long run of digits ends here before the 64-bit number could
      // overflow.
      if (number > INT_MAX) return std::nullopt;
      ++at;
    }
    if (at == digits) return std::nullopt;
    size_t unitEnd = at;
    while (unitEnd < text.size() && std::isalpha(static_cast<unsigned char>(text[unitEnd]))) ++unitEnd;
    const std::string unit = text.substr(at, unitEnd - at);
    at = unitEnd;
    std::int64_t scale = 0;
    if (unit.empty()) {
      scale = 1;
      bare = true;
    } else if (unit == "s" || unit == "sec") {
      scale = 1;
    } else if (unit == "m" || unit == "min") {
      scale = 60;
    } else if (unit == "h") {
      scale = 3600;
    } else {
      return std::nullopt;
    }
    total += number * scale;
    if (total > INT_MAX) return std::nullopt;
    ++parts;
  }
  // "1m30" has a bare number beside another part and is refused; "90" alone passes, "0s" does not.
  if (parts == 0 || (bare && parts > 1) || total <= 0) return std::nullopt;
  return static_cast<int>(total);
}
