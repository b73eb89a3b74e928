#pragma once
#include <optional>
#include <string>
#include <string_view>

// Standard base64 (RFC 4648, with padding), as the browser sends binary data such as screenshots.
// Nothing for text that is not base64.
std::optional<std::string> KORDecodeBase64(std::string_view text);
