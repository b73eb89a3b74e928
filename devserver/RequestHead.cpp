#include "devserver/RequestHead.h"

#include <strings.h>

#include <charconv>
#include <string_view>

namespace devserver {

namespace {
std::string trimmedOws(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// The whole name is compared: one with a NUL byte in it is another name, not its first part.
std::string headerValue(const RecordedRequest& head, std::string_view name) {
  for (const auto& [key, value] : head.headers)
    if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) return value;
  return {};
}
}  // namespace

RecordedRequest parseRequestHead(const std::string& role, const std::string& rawHead) {
  RecordedRequest r;
  r.role = role;
  r.rawHead = rawHead;
  size_t lineStart = 0;
  bool first = true;
  while (lineStart < rawHead.size()) {
    size_t lineEnd = rawHead.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = rawHead.size();
    std::string line = rawHead.substr(lineStart, lineEnd - lineStart);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lineStart = lineEnd + 1;
    if (line.empty()) {
      if (first) continue;  // tolerated empty lines before the request line
      break;
    }
    if (first) {
      first = false;
      size_t sp1 = line.find(' ');
      size_t sp2 = sp1 == std::string::npos ? std::string::npos : line.find(' ', sp1 + 1);
      r.method = line.substr(0, sp1);
      if (sp1 != std::string::npos)
        r.target = line.substr(sp1 + 1, sp2 == std::string::npos ? std::string::npos : sp2 - sp1 - 1);
      r.path = r.target.substr(0, r.target.find('?'));
      continue;
    }
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    r.headers.emplace_back(line.substr(0, colon), trimmedOws(line.substr(colon + 1)));
  }
  return r;
}

std::optional<uint64_t> announcedBodyLength(const RecordedRequest& head) {
  if (!headerValue(head, "Transfer-Encoding").empty()) return std::nullopt;
  std::string length = headerValue(head, "Content-Length");
  if (length.empty()) return uint64_t{0};
  // Digits only: strtoull would take a sign, leading space or a value past 64 bits (as the
  // largest one) and announce a body that never comes.
  uint64_t n = 0;
  const auto [end, ec] = std::from_chars(length.data(), length.data() + length.size(), n);
  if (ec != std::errc() || end != length.data() + length.size()) return std::nullopt;
  return n;
}

}  // namespace devserver
