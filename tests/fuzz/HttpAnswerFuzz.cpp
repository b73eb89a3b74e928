// The host's reading of an HTTP answer, driven as libcurl drives it: one call per header line
// (status lines of informational answers included, line ends as the server sent them, CR or
// not), then the body in pieces. What it reads must be what an independent reading of the same
// lines gives: the last response's status and text, its header fields in order with folded lines
// joined, a Content-Length beyond the limit refused at once, and the body kept whole up to the
// limit (counted only, for a redirect that is followed, or when the body is not kept).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "host/web/KORHttpAnswerReader.h"

namespace {

struct Field {
  std::string name, value;
};

// The answer as a reader of the wire format sees it.
struct Model {
  std::string statusLine, statusText;
  long status = 0;
  std::vector<Field> fields;
  bool refused = false;

  static bool Blank(char c) { return c == ' ' || c == '\t'; }
  static std::string Strip(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && Blank(s[b])) ++b;
    while (e > b && (Blank(s[e - 1]) || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return std::string(s.substr(b, e - b));
  }
  static bool SameNoCase(const std::string& a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (lower(a[i]) != lower(b[i])) return false;
    return true;
  }
  const Field* Find(const char* name) const {
    for (const Field& f : fields)
      if (SameNoCase(f.name, name)) return &f;
    return nullptr;
  }
  bool IsRedirect() const {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
  }

  // Whether the line was taken (false: the reading stops here).
  bool Line(const std::string& line, std::uint64_t maxBytes) {
    if (line.rfind("HTTP/", 0) == 0) {
      *this = Model();
      statusLine = Strip(line);
      // "HTTP/x" SP code [SP text]: the code is three digits standing alone.
      const std::size_t gap = statusLine.find(' ');
      if (gap != std::string::npos) {
        const std::string rest = statusLine.substr(gap + 1);
        if (rest.size() >= 3 && (rest.size() == 3 || rest[3] == ' ')) {
          long code = 0;
          bool digits = true;
          for (int i = 0; i < 3; ++i) {
            digits = digits && rest[i] >= '0' && rest[i] <= '9';
            code = code * 10 + (rest[i] - '0');
          }
          if (digits) status = code;
        }
        const std::size_t second = rest.find(' ');
        if (second != std::string::npos) statusText = Strip(rest.substr(second + 1));
      }
      return true;
    }
    const std::string content = Strip(line);
    if (content.empty()) return true;
    if (Blank(line[0]) && !fields.empty()) {
      // obs-fold: one space in place of the line break, then the value without spaces around it.
      fields.back().value = Strip(fields.back().value + " " + content);
      return true;
    }
    const std::size_t colon = content.find(':');
    if (colon == std::string::npos) return true;
    Field f{Strip(content.substr(0, colon)), Strip(content.substr(colon + 1))};
    if (SameNoCase(f.name, "Content-Length") && !f.value.empty() &&
        f.value.find_first_not_of("0123456789") == std::string::npos) {
      // Longer than the limit's digits, or more than it: too large.
      const std::string limit = std::to_string(maxBytes);
      const std::string digits = f.value.substr(std::min(f.value.find_first_not_of('0'), f.value.size()));
      if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit)) {
        refused = true;
        return false;
      }
    }
    fields.push_back(std::move(f));
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::uint64_t maxBytes = input.ConsumeIntegralInRange<std::uint64_t>(0, 3000);
  const bool keep = input.ConsumeBool();
  const std::uint8_t pieceSeed = input.ConsumeIntegral<std::uint8_t>();
  const std::string wire = input.ConsumeRemainingBytesAsString();

  KORHttpResponse response;
  KORHttpAnswerReader reader(response, maxBytes, keep);
  Model model;

  // Header lines end at LF; a blank line ends the head unless it ends an informational answer.
  std::size_t at = 0;
  bool stopped = false;
  bool sawStatus = false;
  while (at < wire.size()) {
    std::size_t end = wire.find('\n', at);
    end = end == std::string::npos ? wire.size() : end + 1;
    const std::string line = wire.substr(at, end - at);
    at = end;
    const bool taken = reader.OnHeaderLine(line);
    FuzzCheck(taken == model.Line(line, maxBytes), "a header line is refused exactly when it announces too much");
    if (!taken) {
      stopped = true;
      break;
    }
    if (line.rfind("HTTP/", 0) == 0) sawStatus = true;
    if (sawStatus && Model::Strip(line).empty() && line[0] != ' ' && line[0] != '\t' &&
        (model.status < 100 || model.status > 199))
      break;
  }
  FuzzCheck(reader.TooLarge() == model.refused, "too large exactly when the model refuses");

  // The body in pieces of varying size.
  std::string sent;
  bool bodyRefused = false;
  const bool counted = model.IsRedirect() && model.Find("Location");
  for (std::size_t piece = 1; !stopped && at < wire.size(); ++piece) {
    const std::size_t n = std::min<std::size_t>(wire.size() - at, 1 + (piece * pieceSeed) % 61);
    const bool taken = reader.OnBody(wire.data() + at, n);
    sent.append(wire, at, n);
    at += n;
    FuzzCheck(taken == (sent.size() <= maxBytes), "body bytes are taken exactly up to the limit");
    if (!taken) {
      bodyRefused = true;
      break;
    }
  }
  FuzzCheck(reader.TooLarge() == (model.refused || bodyRefused), "a body beyond the limit is told as too large");
  FuzzCheck(!reader.OutOfMemory(), "no shortage of memory for a few kilobytes");

  FuzzCheck(response.statusLine == model.statusLine, "status line");
  FuzzCheck(response.status == model.status, "status code");
  FuzzCheck(response.statusText == model.statusText, "status text");
  FuzzCheck(response.headers.size() == model.fields.size(), "as many header fields as the model reads");
  for (std::size_t i = 0; i < response.headers.size(); ++i) {
    FuzzCheck(response.headers[i].name == model.fields[i].name, "header name");
    FuzzCheck(response.headers[i].value == model.fields[i].value, "header value");
  }
  if (const Field* first = model.Find("Location")) {
    const std::string* found = response.FindHeader("location");
    FuzzCheck(found && *found == first->value, "the first Location is the one found, whatever its case");
  }
  if (stopped || bodyRefused) return 0;

  KORHttpBody body;
  FuzzCheck(reader.Sink().TakeInto(body), "the body is handed over");
  const std::string kept(body.Data() ? body.Data() : "", body.Size());
  if (counted || !keep) FuzzCheck(kept.empty(), "a counted body is not kept");
  else FuzzCheck(kept == sent, "the body is kept byte for byte");
  return 0;
}
