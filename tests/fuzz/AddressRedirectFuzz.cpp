// Addresses and the redirect decision. A request address and a Location are built from pieces
// whose origin is known (scheme, host and port in any case, default ports, scheme-relative and
// path-only references) or taken as raw bytes. Checked: the host's parse gives the origin the
// pieces say; a resolved Location has the origin the reference names (or the request's, for a
// relative one), read back from the resolved text independently; and the decision follows a
// separate model of the origin rule: header lines, body and an answer that must come from the
// server asked never go to another origin, and https never goes down to http.
#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>

#include "FuzzCheck.h"
#include "host/web/KORHttpRedirect.h"
#include "host/web/KORUrl.h"

namespace {

struct Origin {
  std::string scheme, host;
  long port = 0;
  bool operator==(const Origin&) const = default;
};

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// libcurl writes a '%' of a host name back as "%25"; the name itself is the decoded one.
std::string PercentDecoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

long DefaultPort(const std::string& scheme) { return scheme == "https" ? 443 : 80; }

// Scheme, host and port of an absolute address as libcurl writes one back:
// scheme "://" [user "@"] host [":" port] then "/", "?" or the end.
std::optional<Origin> OriginOfText(const std::string& address) {
  const std::size_t sep = address.find("://");
  if (sep == std::string::npos) return std::nullopt;
  Origin o;
  o.scheme = Lower(address.substr(0, sep));
  if (o.scheme != "http" && o.scheme != "https") return std::nullopt;
  std::string authority = address.substr(sep + 3, address.find_first_of("/?#", sep + 3) - (sep + 3));
  if (const std::size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
  std::size_t colon = authority.rfind(':');
  if (!authority.empty() && authority[0] == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string::npos) return std::nullopt;
    colon = authority.find(':', close);
  }
  o.host = Lower(PercentDecoded(authority.substr(0, colon)));
  o.port = DefaultPort(o.scheme);
  if (colon != std::string::npos && colon + 1 < authority.size()) o.port = std::stol(authority.substr(colon + 1));
  return o;
}

const char* const kHosts[] = {"127.0.0.1", "LocalHost", "cas.example.test", "community.example.test", "[::1]",
                              "Community.Example.Test", "10.1.2.3"};
const char* const kPaths[] = {"", "/", "/api/passport/login", "/a/b/../c", "/?q=1", "/x?y=%20z", "/%7euser"};

// An address from pieces; its origin as the pieces name it.
std::string Compose(FuzzedDataProvider& in, Origin& origin, bool withScheme = true, bool* portWritten = nullptr) {
  const bool https = in.ConsumeBool();
  origin.scheme = https ? "https" : "http";
  std::string text = withScheme ? std::string(in.ConsumeBool() ? (https ? "HTTPS" : "HTTP") : origin.scheme) + "://" : "//";
  text += kHosts[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kHosts) - 1)];
  origin.host = Lower(text.substr(text.rfind('/') + 1));
  const int port = in.ConsumeIntegralInRange(0, 3);
  if (portWritten) *portWritten = port != 0;
  switch (port) {
    case 0: origin.port = DefaultPort(origin.scheme); break;
    case 1:
      origin.port = DefaultPort(origin.scheme);
      text += ":" + std::to_string(origin.port);
      break;
    default:
      origin.port = in.ConsumeIntegralInRange<long>(1, 65535);
      text += ":" + std::to_string(origin.port);
  }
  return text + kPaths[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kPaths) - 1)];
}

bool IsRedirect(long s) { return s == 301 || s == 302 || s == 303 || s == 307 || s == 308; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  Origin askedOrigin;
  const std::string askedText = Compose(in, askedOrigin);
  const auto asked = KORParseUrl(askedText);
  FuzzCheck(asked.has_value(), "a composed address parses");
  FuzzCheck(asked->scheme == askedOrigin.scheme && asked->host == askedOrigin.host && asked->port == askedOrigin.port,
            "the parsed origin is the one composed");
  FuzzCheck(!asked->path.empty() && asked->path[0] == '/', "a path starts with a slash");

  // The current hop: the address asked or one already redirected to.
  KORHttpHop current;
  Origin currentOrigin = askedOrigin;
  current.address = in.ConsumeBool() ? askedText : Compose(in, currentOrigin);
  const char* const methods[] = {"GET", "POST", "HEAD", "PUT"};
  current.method = methods[in.ConsumeIntegralInRange(0, 3)];
  current.carriesBody = current.method != "GET" && current.method != "HEAD" && in.ConsumeBool();
  current.carriesHeaderLines = in.ConsumeBool();
  current.mayLeaveOrigin = in.ConsumeBool();
  const long statuses[] = {200, 300, 301, 302, 303, 304, 305, 307, 308, 399};
  const long status = statuses[in.ConsumeIntegralInRange<std::size_t>(0, std::size(statuses) - 1)];

  // The Location: none, composed (absolute, scheme-relative, path only) or raw.
  std::optional<std::string> location;
  std::optional<Origin> named;  // the origin the reference names, when known from its pieces
  switch (in.ConsumeIntegralInRange(0, 4)) {
    case 0: break;
    case 1: {
      Origin o;
      location = Compose(in, o);
      named = o;
      break;
    }
    case 2: {
      // "//host" takes the current scheme, and its default port unless one is written.
      Origin o;
      bool portWritten = false;
      location = Compose(in, o, false, &portWritten);
      o.scheme = currentOrigin.scheme;
      if (!portWritten) o.port = DefaultPort(o.scheme);
      named = o;
      break;
    }
    case 3:
      location = "/" + in.ConsumeRandomLengthString(40);
      if (location->find_first_of("\\\r\n\t") == std::string::npos && location->rfind("//", 0) != 0 &&
          location->find('\0') == std::string::npos)
        named = currentOrigin;
      break;
    default: location = in.ConsumeRemainingBytesAsString();
  }

  const KORHttpRedirectDecision d = KORDecideRedirect(*asked, current, status, location ? &*location : nullptr);
  FuzzCheck(d.follow == (IsRedirect(status) && location.has_value()), "only a redirect with a Location is followed");
  if (!d.follow) return 0;

  // Where the hop goes, read independently from the resolved text.
  std::optional<Origin> target;
  if (d.error.empty()) target = OriginOfText(d.next.address);
  if (d.error.empty()) {
    FuzzCheck(target.has_value(), "a followed hop goes to an http or https address");
    const auto parsed = KORParseUrl(d.next.address);
    FuzzCheck(parsed && parsed->scheme == target->scheme && parsed->host == target->host && parsed->port == target->port,
              "the host's parse of the hop agrees with its text");
    if (named) FuzzCheck(*target == *named, "the hop goes where the reference names");
    FuzzCheck(d.next.address.find('#') == std::string::npos, "no fragment goes out");
  }

  // The model of the method change and of the origin rule.
  const bool toGet = (status == 303 && current.method != "HEAD") ||
                     ((status == 301 || status == 302) && current.method == "POST");
  if (d.error.empty()) {
    FuzzCheck(d.next.method == (toGet ? "GET" : current.method), "the method after the redirect");
    FuzzCheck(d.next.carriesBody == (!toGet && current.carriesBody), "the body goes on only with its method");
    FuzzCheck(d.next.carriesHeaderLines == current.carriesHeaderLines, "header lines stay with the request");
    const bool elsewhere = !(*target == askedOrigin);
    FuzzCheck(!(elsewhere && (d.next.carriesBody || d.next.carriesHeaderLines)),
              "header lines or a body went to another origin");
    FuzzCheck(!(elsewhere && !current.mayLeaveOrigin), "a request bound to its origin left it");
    FuzzCheck(!(currentOrigin.scheme == "https" && target->scheme == "http"), "https went down to http");
  } else if (named && KORResolveUrl(current.address, location->substr(0, location->find('#')))) {
    // A refusal has a reason the model knows too.
    const bool elsewhere = !(*named == askedOrigin);
    const bool carries = (!toGet && current.carriesBody) || current.carriesHeaderLines;
    FuzzCheck((currentOrigin.scheme == "https" && named->scheme == "http") ||
                  (elsewhere && (carries || !current.mayLeaveOrigin)),
              "a redirect the rule allows was refused");
  }
  return 0;
}
