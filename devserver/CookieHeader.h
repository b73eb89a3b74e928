#pragma once
#include <optional>
#include <string>

namespace devserver {

// The value of the named cookie in a Cookie request header ("a=1; b=2"), if present.
std::optional<std::string> cookieValue(const std::string& cookieHeader, const std::string& name);

}  // namespace devserver
