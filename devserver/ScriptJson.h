#pragma once
#include <nlohmann/json.hpp>

#include <string>

namespace devserver {

// JSON text that is safe inside a <script> element of an HTML page: "<", ">" and "&" are written
// as \u escapes, so no value can close the element or open a comment.
std::string scriptJson(const nlohmann::ordered_json& value);

}  // namespace devserver
