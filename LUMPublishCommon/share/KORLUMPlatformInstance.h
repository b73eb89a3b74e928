#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <LUMPublishCommon/platform/KORUnicodeString.h>

// The share page names the server ("platform_instance") that the model is sent to, and the page
// is outside input: a server is taken only when the host is configured for it. Its origin must be
// the community server's ("TQOLOER_URL"), the forced one's ("TQOLOER_FORCED_URL") or that of an
// address listed in "TQOLOER_OTHER_URLS" (separated by spaces).
bool KORLUMIsConfiguredPlatformInstance(const KORUnicodeString& address);

// The origin of an http or https address as "scheme://host:port" (scheme and host in lower case,
// the default port written out); nothing for another scheme, no host, a user part or a bad port.
std::optional<std::string> KORLUMAddressOrigin(std::string_view address);
