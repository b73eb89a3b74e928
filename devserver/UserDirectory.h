#pragma once
#include <map>
#include <string>
#include <vector>

#include "devserver/Options.h"

namespace devserver {

// The CAS accounts. Passwords are compared in constant time and never leave this class.
class UserDirectory {
 public:
  explicit UserDirectory(const std::vector<User>& users);
  bool check(const std::string& name, const std::string& password) const;
  bool empty() const { return _Passwords.empty(); }

 private:
  std::map<std::string, std::string> _Passwords;
};

// The users of the options, or the one user of KOR_DEVSERVER_USER / KOR_DEVSERVER_PASSWORD.
std::vector<User> effectiveUsers(const Options& options);

}  // namespace devserver
