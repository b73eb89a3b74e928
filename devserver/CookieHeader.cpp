/*
 * Finds one cookie by cutting the header at semicolons and comparing trimmed names,
 * case-sensitively; the first match wins, even with an empty value.
 */
#include "devserver/CookieHeader.h"

namespace devserver {

namespace {
std::string trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}
}  // namespace

std::optional<std::string> cookieValue(const std::string& cookieHeader, const std::string& name) {
  size_t start = 0;
  // start equals the size for an empty header or after a closing semicolon; that last empty piece
  // has no "=" and is skipped.
  while (start <= cookieHeader.size()) {
    size_t end = cookieHeader.find(';', start);
    if (end == std::string::npos) end = cookieHeader.size();
    std::string pair = trimmed(cookieHeader.substr(start, end - start));
    size_t eq = pair.find('=');
    if (eq != std::string::npos && trimmed(pair.substr(0, eq)) == name) {
      std::string value = trimmed(pair.substr(eq + 1));
      // A lone quote is both front and back, so the size check keeps it as the value.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
      return value;
    }
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace devserver
