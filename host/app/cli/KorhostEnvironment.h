#pragma once
#include <string>
#include <vector>

// The environment variables that change what korhost does, each with the commands it changes:
// the one list every --help prints its Environment section from.
struct KorhostVariable {
  std::vector<const char*> names;  // read together ("KOR_LOGON_USER, KOR_LOGON_PASSWORD")
  const char* meaning;
  std::vector<const char*> commands;  // empty: every command
};

const std::vector<KorhostVariable>& KorhostVariables();

// The "Environment:" section of a command's help (empty command: korhost's own help, every
// variable).
std::string KorhostEnvironmentHelp(const std::string& command);
