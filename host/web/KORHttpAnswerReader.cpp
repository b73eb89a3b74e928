#include "host/web/KORHttpAnswerReader.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "host/web/KORHttpRedirect.h"

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The status code of "HTTP/x y z ...": exactly three digits after the first space; 0 otherwise.
long StatusOf(std::string_view statusLine) {
  const std::size_t space = statusLine.find(' ');
  if (space == std::string_view::npos || statusLine.size() < space + 4) return 0;
  const std::string_view code = statusLine.substr(space + 1, 3);
  if (!std::all_of(code.begin(), code.end(), IsDigit)) return 0;
  if (statusLine.size() > space + 4 && statusLine[space + 4] != ' ') return 0;
  return (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
}

// A Content-Length of digits only (UINT64_MAX beyond the 64-bit range); none for anything else,
// which libcurl refuses itself.
std::optional<std::uint64_t> LengthOf(std::string_view value) {
  if (value.empty() || !std::all_of(value.begin(), value.end(), IsDigit)) return std::nullopt;
  std::uint64_t length = 0;
  for (char c : value) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (length > (UINT64_MAX - digit) / 10) return UINT64_MAX;
    length = length * 10 + digit;
  }
  return length;
}

}  // namespace

bool KORHttpAnswerReader::Failed(KORHttpBodySink::Result result) {
  if (result == KORHttpBodySink::Result::Ok) return false;
  (result == KORHttpBodySink::Result::TooLarge ? _TooLarge : _OutOfMemory) = true;
  return true;
}

bool KORHttpAnswerReader::OnHeaderLine(std::string_view line) {
  KORHttpResponse& r = _Response;
  if (line.size() >= 5 && line.substr(0, 5) == "HTTP/") {
    // A new response (after an informational answer): only the last counts.
    r.headers.clear();
    r.headerBlock.clear();
    _Sink.Clear();
    _RedirectBodyBytes = 0;
    r.statusLine = std::string(Trim(line));
    r.status = StatusOf(r.statusLine);
    r.statusText.clear();
    const std::string_view sl = r.statusLine;
    const std::size_t sp = sl.find(' ');
    if (sp != std::string_view::npos) {
      const std::size_t sp2 = sl.find(' ', sp + 1);
      if (sp2 != std::string_view::npos) r.statusText = std::string(Trim(sl.substr(sp2 + 1)));
    }
    r.headerBlock.append(line);
    return true;
  }
  r.headerBlock.append(line);
  const std::string_view trimmed = Trim(line);
  if (trimmed.empty()) return true;
  if ((line.front() == ' ' || line.front() == '\t') && !r.headers.empty()) {
    // A folded line continues the value after one space; a value that was empty gets none, as
    // the spaces around a value are never part of it.
    std::string& value = r.headers.back().value;
    if (!value.empty()) value += ' ';
    value += trimmed;
    return true;
  }
  const std::size_t colon = trimmed.find(':');
  if (colon == std::string_view::npos) return true;
  KORHttpHeader h{std::string(Trim(trimmed.substr(0, colon))), std::string(Trim(trimmed.substr(colon + 1)))};
  if (EqualsNoCase(h.name, "Content-Length")) {
    if (const auto length = LengthOf(h.value)) {
      if (*length > _MaxBytes) {
        _TooLarge = true;
        return false;
      }
      // Presized, so a large answer is not copied while it grows; a redirect's body is dropped.
      if (!KORIsFollowedRedirect(r.status) && Failed(_Sink.Expect(*length))) return false;
    }
  }
  r.headers.push_back(std::move(h));
  return true;
}

bool KORHttpAnswerReader::OnBody(const char* bytes, std::size_t count) {
  if (KORIsFollowedRedirect(_Response.status) && _Response.FindHeader("Location")) {
    _RedirectBodyBytes += count;
    if (_RedirectBodyBytes > _MaxBytes) {
      _TooLarge = true;
      return false;
    }
    return true;
  }
  return !Failed(_Sink.Append(bytes, count));
}
