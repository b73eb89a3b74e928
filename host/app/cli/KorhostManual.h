#pragma once
#include <string>

#include "host/app/cli/KorhostCommandTable.h"

// korhost's manual page (roff, section 1), written from the command table and the list of
// variables, the same as the help: every command with its usage, options and examples, the
// global options, the environment, the files (config, kept sign-in) and the exit statuses.
std::string KorhostManualPage(const KorhostCommandTable& table, const std::string& version);
