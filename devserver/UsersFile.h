#pragma once
#include <optional>
#include <string>
#include <vector>

#include "devserver/Options.h"

namespace devserver {

// "NAME:PASSWORD" -> the user; "NAME" alone takes its password from the fallback (none: error).
// Throws std::runtime_error without repeating the password.
User parseUserSpec(const std::string& spec, const std::optional<std::string>& fallbackPassword);

// A file of "NAME:PASSWORD" lines; blank lines and lines starting with '#' are skipped.
std::vector<User> readUsersFile(const std::string& path);

}  // namespace devserver
