#pragma once
#include <string>
#include <vector>

// The environment variables that change what korhost does, each with the commands it changes:
// the one list korhost help environment and the manual print.
struct KorhostVariable {
  std::vector<const char*> names;  // read together ("KOR_LOGON_USER, KOR_LOGON_PASSWORD")
  const char* meaning;
  std::vector<const char*> commands;  // empty: every command
};

const std::vector<KorhostVariable>& KorhostVariables();

// The variables that change what the command does (empty command: every variable).
std::vector<const KorhostVariable*> KorhostVariablesOf(const std::string& command);

// The "Environment:" list of korhost help environment [COMMAND] (empty command: every variable).
std::string KorhostEnvironmentHelp(const std::string& command);
