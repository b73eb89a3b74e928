// The cookie rules of the shared store: a cookie (host-only or domain, path, Secure, expiry) and
// an address built from pieces that meet often, matched by the host and by a separate model of
// the rules (domain-match and path-match as browsers define them, Secure only over https, no
// domain cookie for an IP address, expired never); and the store's cookie lines, written and read
// back unchanged, and any raw line read the same way again once written.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>
#include <string>

#include "FuzzCheck.h"
#include "host/web/KORCookieRules.h"

namespace {

constexpr std::int64_t kNow = 1'800'000'000;

const char* const kLabels[] = {"example", "test", "cas", "Community", "a", "127.0.0.1", "[::1]", "10", "xample"};
const char* const kPaths[] = {"", "/", "/a", "/a/", "/ab", "/a/b", "/A", "/a/b/", "/b"};

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string Name(FuzzedDataProvider& in) {
  std::string name;
  for (int labels = in.ConsumeIntegralInRange(1, 3); labels > 0; --labels)
    name += std::string(name.empty() ? "" : ".") + kLabels[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kLabels) - 1)];
  return name;
}

bool IsIp(const std::string& host) {
  if (!host.empty() && host[0] == '[') return true;
  int dots = 0, digits = 0;
  for (char c : host) {
    if (c == '.') {
      if (digits == 0) return false;
      ++dots;
      digits = 0;
    } else if (c >= '0' && c <= '9') {
      ++digits;
    } else {
      return false;
    }
  }
  return dots == 3 && digits > 0;
}

// Domain-match: the same host, or for a domain cookie a host that ends in "." and the domain.
bool DomainModel(const KORCookie& c, const std::string& host) {
  const std::string domain = Lower(c.domain);
  if (domain.empty()) return false;
  if (host == domain) return true;
  if (!c.includeSubdomains || IsIp(host) || host.size() <= domain.size()) return false;
  return host.substr(host.size() - domain.size()) == domain && host[host.size() - domain.size() - 1] == '.';
}

// Path-match: the same path, or one below the cookie's path at a "/".
bool PathModel(const std::string& cookiePath, const std::string& path) {
  const std::string p = cookiePath.empty() ? "/" : cookiePath;
  if (path == p) return true;
  if (path.size() <= p.size() || path.compare(0, p.size(), p) != 0) return false;
  return p.back() == '/' || path[p.size()] == '/';
}

bool SameCookie(const KORCookie& a, const KORCookie& b) {
  return a.domain == b.domain && a.includeSubdomains == b.includeSubdomains && a.path == b.path && a.secure == b.secure &&
         a.httpOnly == b.httpOnly && a.expires == b.expires && a.name == b.name && a.value == b.value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  KORCookie cookie;
  cookie.domain = Name(in);
  cookie.includeSubdomains = in.ConsumeBool();
  cookie.path = kPaths[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kPaths) - 1)];
  cookie.secure = in.ConsumeBool();
  cookie.httpOnly = in.ConsumeBool();
  const std::int64_t expiries[] = {0, kNow - 1, kNow, kNow + 1, -5, INT64_MAX};
  cookie.expires = expiries[in.ConsumeIntegralInRange<std::size_t>(0, std::size(expiries) - 1)];
  cookie.name = in.ConsumeRandomLengthString(12);
  cookie.value = in.ConsumeRandomLengthString(24);

  KORUrlParts address;
  address.scheme = in.ConsumeBool() ? "https" : "http";
  address.host = Lower(Name(in));
  address.port = address.scheme == "https" ? 443 : 80;
  address.path = kPaths[in.ConsumeIntegralInRange<std::size_t>(1, std::size(kPaths) - 1)];

  const bool expected = !(cookie.secure && address.scheme != "https") &&
                        !(cookie.expires != 0 && cookie.expires <= kNow) && DomainModel(cookie, address.host) &&
                        PathModel(cookie.path, address.path);
  FuzzCheck(KORCookieMatches(cookie, address, kNow) == expected, "the cookie goes exactly where the rules send it");

  // A cookie the store can write reads back as it was (an empty path as "/").
  if (const auto line = KORFormatCookieLine(cookie)) {
    const auto back = KORParseCookieLine(*line);
    KORCookie written = cookie;
    if (written.path.empty()) written.path = "/";
    FuzzCheck(back && SameCookie(*back, written), "a written cookie line reads back unchanged");
    FuzzCheck(line->find_first_of("\r\n") == std::string::npos, "a cookie line is one line");
  } else {
    FuzzCheck(cookie.name.empty() || cookie.expires < 0 ||
                  cookie.name.find_first_of(std::string("=; \t\r\n\x7f\0", 9)) != std::string::npos ||
                  cookie.value.find_first_of(std::string(";\x7f\0", 3)) != std::string::npos ||
                  [&] {
                    for (char c : cookie.name + cookie.value)
                      if (static_cast<unsigned char>(c) < 0x20) return true;
                    return false;
                  }(),
              "only a cookie that cannot be one line is refused");
  }

  // Any line: once read and written again, it reads the same.
  const std::string raw = in.ConsumeRemainingBytesAsString();
  if (const auto read = KORParseCookieLine(raw)) {
    FuzzCheck(!read->name.empty() && !read->domain.empty() && read->domain[0] != '.', "a read cookie has a name and a host");
    if (const auto again = KORFormatCookieLine(*read)) {
      const auto reread = KORParseCookieLine(*again);
      FuzzCheck(reread && SameCookie(*reread, *read), "a line read and written again reads the same");
    }
  }
  return 0;
}
