#pragma once
#include <optional>
#include <string>

// Sets (or unsets) an environment variable for the life of the object and restores it after.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string _Name;
  std::optional<std::string> _Saved;
};
