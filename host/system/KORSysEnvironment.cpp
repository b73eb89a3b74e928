#include <LUMPublishCommon/platform/KORSysEnvironment.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

const char* KORGetEnv(const char* name) {
  if (!name || !*name) return nullptr;
  return std::getenv(name);
}

int KORPutEnv(const char* assignment) {
  if (!assignment) return -1;
  const char* equals = std::strchr(assignment, '=');
  if (!equals || equals == assignment) return -1;
  const std::string name(assignment, equals);
  // setenv copies both texts, unlike putenv, so the caller's buffer may go away.
  return ::setenv(name.c_str(), equals + 1, 1) == 0 ? 0 : -1;
}

int KORGetProcessId() { return static_cast<int>(::getpid()); }
