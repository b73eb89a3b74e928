#pragma once
#include <optional>
#include <string>

#include "host/app/cli/KorhostCommandTable.h"

// korhost completion bash|zsh|fish: the shell's completion script, written from the command
// table (the same one the help is written from): the commands, each command's options and the
// global ones, the words of an option that takes a fixed set, file names for files and product
// files (whatever their format), the profiles of the config file for --profile, and for --select
// the object names of the product file on the command line (the script asks korhost objects
// --names for them). Nothing for a shell it does not know.
std::optional<std::string> KorhostCompletionScript(const KorhostCommandTable& table, const std::string& shell);

// The shells it writes for, in the order the help names them.
const std::vector<std::string>& KorhostCompletionShells();
