/*
 * Decides whether a cookie applies to an address and converts cookies to and from tab-separated
 * cookie lines. Matching tests the scheme, expiry, domain and path in turn. Parsing and formatting
 * both strip leading dots from the domain and use "/" for an empty path, so a cookie has one form
 * in memory.
 */
#include "host/web/KORCookieRules.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

namespace {

constexpr std::string_view httpOnlyPrefix = "#HttpOnly_";

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool IsIpAddress(const std::string& host) {
  // A leading bracket marks an IPv6 literal; only IPv4 needs real parsing.
  if (!host.empty() && host.front() == '[') return true;
  unsigned char buffer[16];
  return inet_pton(AF_INET, host.c_str(), buffer) == 1;
}

bool DomainMatches(const KORCookie& cookie, const std::string& host) {
  std::string domain = Lower(cookie.domain);
  while (!domain.empty() && domain.front() == '.') domain.erase(0, 1);
  if (domain.empty()) return false;
  if (host == domain) return true;
  // Suffix matching makes no sense for an IP address, so there only the exact match above counts.
  if (!cookie.includeSubdomains || IsIpAddress(host)) return false;
  return host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
         host[host.size() - domain.size() - 1] == '.';
}

bool PathMatches(const std::string& cookiePath, const std::string& requestPath) {
  const std::string& p = cookiePath.empty() ? std::string("/") : cookiePath;
  if (requestPath == p) return true;
  if (requestPath.compare(0, p.size(), p) != 0 || requestPath.size() <= p.size()) return false;
  // The prefix must end at a path segment: "/app" matches "/app/x" but not "/apple", where the
  // next character is 'l'.
  return p.back() == '/' || requestPath[p.size()] == '/';
}

bool Clean(std::string_view field) {
  return std::none_of(field.begin(), field.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

}  // namespace

bool KORCookieMatches(const KORCookie& cookie, const KORUrlParts& address, std::int64_t now) {
  if (cookie.secure && address.scheme != "https") return false;
  // 0 marks a session cookie and never expires here; a cookie whose time equals now is already
  // expired.
  if (cookie.expires != 0 && cookie.expires <= now) return false;
  return DomainMatches(cookie, address.host) && PathMatches(cookie.path, address.path);
}

std::optional<KORCookie> KORParseCookieLine(std::string_view line) {
  KORCookie c;
  if (line.substr(0, httpOnlyPrefix.size()) == httpOnlyPrefix) {
    c.httpOnly = true;
    line.remove_prefix(httpOnlyPrefix.size());
  } else if (!line.empty() && line.front() == '#') {
    return std::nullopt;
  }
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  // Six fields are enough, since a line may lack the value; the value then stays empty.
  if (fields.size() < 6) return std::nullopt;
  c.domain = std::string(fields[0]);
  while (!c.domain.empty() && c.domain.front() == '.') c.domain.erase(0, 1);
  c.includeSubdomains = fields[1] == "TRUE";
  c.path = fields[2].empty() ? std::string("/") : std::string(fields[2]);
  c.secure = fields[3] == "TRUE";
  // Text that is not a number becomes 0, which makes it a session cookie.
  c.expires = std::strtoll(std::string(fields[4]).c_str(), nullptr, 10);
  c.name = std::string(fields[5]);
  if (fields.size() > 6) c.value = std::string(fields[6]);
  if (c.name.empty() || c.domain.empty()) return std::nullopt;
  return c;
}

std::optional<std::string> KORFormatCookieLine(const KORCookie& c) {
  std::string domain = c.domain;
  while (!domain.empty() && domain.front() == '.') domain.erase(0, 1);
  const std::string path = c.path.empty() ? std::string("/") : c.path;
  // A line that starts with '#' is a comment (or the HttpOnly mark): no host name begins so.
  if (domain.empty() || domain.front() == '#' || c.name.empty() || c.expires < 0) return std::nullopt;
  // A tab inside a field would shift the fields after it and a line break would end the line, so
  // control characters refuse the cookie.
  for (std::string_view field : {std::string_view(domain), std::string_view(path), std::string_view(c.name),
                                 std::string_view(c.value)})
    if (!Clean(field)) return std::nullopt;
  if (c.name.find_first_of("=; ") != std::string::npos || c.value.find(';') != std::string::npos) return std::nullopt;
  std::string line;
  if (c.httpOnly) line += httpOnlyPrefix;
  // A subdomain cookie gives, for example, ".example.com", TRUE, "/", FALSE, 0, "sid", "abc",
  // joined by tabs.
  if (c.includeSubdomains) line += '.';
  line += domain;
  line += c.includeSubdomains ? "\tTRUE\t" : "\tFALSE\t";
  line += path;
  line += c.secure ? "\tTRUE\t" : "\tFALSE\t";
  line += std::to_string(c.expires);
  line += '\t';
  line += c.name;
  line += '\t';
  line += c.value;
  return line;
}
