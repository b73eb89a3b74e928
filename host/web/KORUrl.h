#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

// Addresses as the host's web access reads them (libcurl's URL parser).
struct KORUrlParts {
  std::string scheme;  // lower case: "http" or "https"
  std::string host;    // lower case; IPv6 in brackets
  long port = 0;       // the scheme's default when not given
  std::string path;    // "/" at least, as written (percent-encoded)
  std::string query;   // without '?'
  bool userInfo = false;  // a user name (and perhaps a password) stands before the host
};

// An absolute http or https address; nothing otherwise.
ExportedByKORPlatform std::optional<KORUrlParts> KORParseUrl(std::string_view address);
// `reference` (absolute or relative) resolved against the absolute `base`.
ExportedByKORPlatform std::optional<std::string> KORResolveUrl(std::string_view base, std::string_view reference);
// Same scheme, host and port.
ExportedByKORPlatform bool KORSameOrigin(const KORUrlParts& a, const KORUrlParts& b);
// application/x-www-form-urlencoded bytes of one name or value (URL standard): letters, digits
// and "*-._" stay, space becomes '+', every other byte %XX.
ExportedByKORPlatform std::string KORFormUrlEncode(std::string_view text);
