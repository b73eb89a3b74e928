/*
 * Swaps an environment variable in the constructor and puts the old state back in the destructor.
 */
#include "tests/support/ScopedEnv.h"

#include <cstdlib>

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : _Name(std::move(name)) {
  // Copied before setenv, which may invalidate the pointer.
  if (const char* old = std::getenv(_Name.c_str())) _Saved = old;
  if (value) ::setenv(_Name.c_str(), value->c_str(), 1);
  else ::unsetenv(_Name.c_str());
}

ScopedEnv::~ScopedEnv() {
  if (_Saved) ::setenv(_Name.c_str(), _Saved->c_str(), 1);
  else ::unsetenv(_Name.c_str());
}
