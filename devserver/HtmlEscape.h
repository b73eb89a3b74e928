#pragma once
#include <string>

namespace devserver {

// Escapes a text for HTML element content and quoted attribute values.
std::string htmlEscape(const std::string& text);

}  // namespace devserver
