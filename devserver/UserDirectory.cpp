/*
 * Checks CAS logins against a map from name to password, and picks the users to serve: those of
 * the options, else one from the environment. A name listed twice keeps its last password.
 */
#include "devserver/UserDirectory.h"

#include <cstdlib>

namespace devserver {

UserDirectory::UserDirectory(const std::vector<User>& users) {
  for (const auto& u : users)
    if (!u.name.empty()) _Passwords[u.name] = u.password;
}

bool UserDirectory::check(const std::string& name, const std::string& password) const {
  auto it = _Passwords.find(name);
  // Refusing an empty stored password also keeps the modulo below from dividing by zero.
  if (it == _Passwords.end() || it->second.empty()) return false;
  const std::string& expected = it->second;
  // The length must count by itself: "abab" against "ab" matches at each wrapped position.
  unsigned char diff = expected.size() == password.size() ? 0 : 1;
  for (size_t i = 0; i < password.size(); ++i)
    diff |= static_cast<unsigned char>(expected[i % expected.size()] ^ password[i]);
  return diff == 0;
}

std::vector<User> effectiveUsers(const Options& options) {
  if (!options.users.empty()) return options.users;
  const char* name = std::getenv("KOR_DEVSERVER_USER");
  const char* password = std::getenv("KOR_DEVSERVER_PASSWORD");
  if (name && *name && password && *password) return {User{name, password}};
  return {};
}

}  // namespace devserver
