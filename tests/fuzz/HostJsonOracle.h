#pragma once
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// What the host's JSON reader must make of a text, computed independently of it: the value when
// the text is JSON nested at most 512 levels deep, nothing otherwise.
std::optional<nlohmann::json> ParseAsHostReaderShould(const std::string& text);

// The member `key` of `object`, or null when `object` is no object or lacks it.
const nlohmann::json* MemberOf(const nlohmann::json* object, const char* key);
