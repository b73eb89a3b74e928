/*
 * Decides whether a server address belongs to the host's configuration. Both the given address and
 * the configured ones are reduced to a normalised origin, and only these origins are compared, so
 * paths, letter case and a written-out default port make no difference.
 */
#include "LUMPublishCommon/share/KORLUMPlatformInstance.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include <LUMPublishCommon/platform/KORSysEnvironment.h>

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  // The parameter is unsigned char because std::tolower is undefined for negative values, which a
  // plain char may hold.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

}  // namespace

std::optional<std::string> KORLUMAddressOrigin(std::string_view address) {
  const std::size_t colon = address.find("://");
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string scheme = Lower(address.substr(0, colon));
  if (scheme != "http" && scheme != "https") return std::nullopt;
  const std::string_view rest = address.substr(colon + 3);
  // If none of the three characters occurs, the search gives npos and substr takes the whole rest.
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // A user part is no server address; "\" is read as "/" by browsers and must not hide one.
  if (authority.empty() || authority.find_first_of("@\\ ") != std::string_view::npos) return std::nullopt;
  std::string_view host = authority;
  std::string_view port;
  // A bracketed IPv6 address contains colons itself, so its port is looked for only after the
  // closing bracket.
  if (authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(0, close + 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      // Only a port may follow the bracket; "[::1]x" is refused.
      if (after.front() != ':') return std::nullopt;
      port = after.substr(1);
    }
  } else if (const std::size_t at = authority.rfind(':'); at != std::string_view::npos) {
    host = authority.substr(0, at);
    port = authority.substr(at + 1);
  }
  if (host.empty()) return std::nullopt;
  long number = scheme == "https" ? 443 : 80;
  // An empty port, as in "host:", keeps the scheme's default.
  if (!port.empty()) {
    // The limit of five digits, checked before the conversion, keeps std::stol from overflowing;
    // 99999 passes here and fails the range check below.
    if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }))
      return std::nullopt;
    number = std::stol(std::string(port));
    if (number < 1 || number > 65535) return std::nullopt;
  }
  // With https, host "Srv" and no port the origin ends in "srv:443", equal to one that writes the
  // port out.
  return scheme + "://" + Lower(host) + ":" + std::to_string(number);
}

bool KORLUMIsConfiguredPlatformInstance(const KORUnicodeString& address) {
  const std::optional<std::string> origin = KORLUMAddressOrigin(address.Utf8());
  if (!origin) return false;
  std::string configured;
  for (const char* name : {"TQOLOER_URL", "TQOLOER_FORCED_URL", "TQOLOER_OTHER_URLS"}) {
    // The variables are read again on each call, so nothing is cached. Unset ones are skipped.
    const char* value = KORGetEnv(name);
    // The added space keeps the last address of one variable apart from the first of the next.
    if (value) configured += std::string(value) + " ";
  }
  std::istringstream addresses(configured);
  // An entry that is no valid address gives nullopt, which cannot equal the origin checked above,
  // so it is passed over.
  for (std::string one; addresses >> one;)
    if (KORLUMAddressOrigin(one) == origin) return true;
  return false;
}
