/*
 * Turns NAME:PASSWORD texts into users, from single specifications or from a file read line by
 * line. Both ways share one parser, which throws at the first entry that lacks a name or a
 * password.
 */
#include "devserver/UsersFile.h"

#include <fstream>
#include <stdexcept>

namespace devserver {

User parseUserSpec(const std::string& spec, const std::optional<std::string>& fallbackPassword) {
  // Only the first colon separates, so "a:b:c" is user "a" with password "b:c".
  size_t colon = spec.find(':');
  User user{spec.substr(0, colon), colon == std::string::npos ? std::string() : spec.substr(colon + 1)};
  if (user.name.empty()) throw std::runtime_error("a user needs a name");
  if (colon == std::string::npos) {
    if (!fallbackPassword || fallbackPassword->empty())
      throw std::runtime_error("no password for user " + user.name + " (give NAME:PASSWORD or set KOR_DEVSERVER_PASSWORD)");
    user.password = *fallbackPassword;
  }
  if (user.password.empty()) throw std::runtime_error("empty password for user " + user.name);
  return user;
}

std::vector<User> readUsersFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read the users file " + path);
  std::vector<User> users;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Drops the carriage return of a Windows line ending, which would otherwise become part of the
    // password.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // Checked here so that the error can name the line; skipped lines count too.
    if (line.find(':') == std::string::npos)
      throw std::runtime_error(path + ":" + std::to_string(number) + ": expected NAME:PASSWORD");
    users.push_back(parseUserSpec(line, std::nullopt));
  }
  return users;
}

}  // namespace devserver
