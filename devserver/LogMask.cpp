/*
 * Copies a request target and blanks secret query values on the way. The path is kept as it is;
 * each pair after the first '?' is checked by name, without regard to case, so "/a?x=1&Token=abc"
 * becomes "/a?x=1&Token=***".
 */
#include "devserver/LogMask.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace devserver {

namespace {
bool isSecretName(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  static const std::array<std::string_view, 9> secrets = {
      "ticket", "password", "lt", "execution", "csrf_token", "flowexecutionkey", "token",
      "x_qolo", "castgc"};
  return std::find(secrets.begin(), secrets.end(), name) != secrets.end();
}
}  // namespace

std::string maskedTarget(const std::string& target) {
  size_t q = target.find('?');
  if (q == std::string::npos) return target;
  std::string out = target.substr(0, q + 1);
  size_t start = q + 1;
  // The test is <= so that a trailing '&' gives one last empty pair; start then becomes size + 1
  // and ends the loop before substr could throw.
  while (start <= target.size()) {
    size_t end = target.find('&', start);
    if (end == std::string::npos) end = target.size();
    std::string pair = target.substr(start, end - start);
    size_t eq = pair.find('=');
    if (eq != std::string::npos && isSecretName(pair.substr(0, eq)))
      pair = pair.substr(0, eq + 1) + "***";
    out += pair;
    if (end < target.size()) out += '&';
    start = end + 1;
  }
  return out;
}

}  // namespace devserver
