#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/web/KORCookieStore.h"
#include "host/web/KORUrl.h"

// The cookie rules of RFC 6265 that decide whether a cookie goes to an address, and libcurl's
// cookie line format (the "Netscape" format) that the shared store reads and writes.

bool KORCookieMatches(const KORCookie& cookie, const KORUrlParts& address, std::int64_t now);
std::optional<KORCookie> KORParseCookieLine(std::string_view line);
// Nothing when the cookie cannot be written as a line.
std::optional<std::string> KORFormatCookieLine(const KORCookie& cookie);
