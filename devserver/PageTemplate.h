#pragma once
#include <map>
#include <string>
#include <string_view>

namespace devserver {

// The page with each "{{NAME}}" replaced by its value, in one pass: inserted values are not read
// again. The caller escapes the values for where they stand.
std::string fillTemplate(std::string_view page, const std::map<std::string, std::string>& values);

}  // namespace devserver
