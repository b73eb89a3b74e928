#include "host/web/KORUrl.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace {

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// The text from curl_url_get is libcurl's allocation, so it is copied and given back with
// curl_free.
std::optional<std::string> Part(CURLU* u, CURLUPart part, unsigned int flags = 0) {
  char* text = nullptr;
  if (curl_url_get(u, part, &text, flags) != CURLUE_OK || !text) return std::nullopt;
  std::string out(text);
  curl_free(text);
  return out;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

}  // namespace

std::optional<KORUrlParts> KORParseUrl(std::string_view address) {
  UrlHandle u(curl_url());
  if (!u) return std::nullopt;
  const std::string text(address);
  if (text.find('\0') != std::string::npos) return std::nullopt;
  if (curl_url_set(u.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::nullopt;
  KORUrlParts parts;
  auto scheme = Part(u.get(), CURLUPART_SCHEME);
  auto host = Part(u.get(), CURLUPART_HOST);
  auto port = Part(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!scheme || !host || !port) return std::nullopt;
  parts.scheme = Lower(*scheme);
  if (parts.scheme != "http" && parts.scheme != "https") return std::nullopt;
  parts.host = Lower(*host);
  parts.port = std::strtol(port->c_str(), nullptr, 10);
  if (auto path = Part(u.get(), CURLUPART_PATH); path && !path->empty()) parts.path = std::move(*path);
  else parts.path.assign(1, '/');
  if (auto query = Part(u.get(), CURLUPART_QUERY)) parts.query = std::move(*query);
  parts.userInfo = Part(u.get(), CURLUPART_USER) || Part(u.get(), CURLUPART_PASSWORD);
  return parts;
}

std::optional<std::string> KORResolveUrl(std::string_view base, std::string_view reference) {
  UrlHandle u(curl_url());
  if (!u) return std::nullopt;
  const std::string b(base), r(reference);
  if (b.find('\0') != std::string::npos || r.find('\0') != std::string::npos) return std::nullopt;
  if (curl_url_set(u.get(), CURLUPART_URL, b.c_str(), 0) != CURLUE_OK) return std::nullopt;
  // With a base set, libcurl resolves a relative reference against it.
  if (curl_url_set(u.get(), CURLUPART_URL, r.c_str(), 0) != CURLUE_OK) return std::nullopt;
  return Part(u.get(), CURLUPART_URL);
}

bool KORSameOrigin(const KORUrlParts& a, const KORUrlParts& b) {
  return a.scheme == b.scheme && a.host == b.host && a.port == b.port;
}

std::string KORFormUrlEncode(std::string_view text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      // High digit first: '/' is 0x2F, so 2 and 15 give "%2F". c is unsigned, which keeps c >> 4
      // within 0 to 15 for bytes above 0x7F.
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}
