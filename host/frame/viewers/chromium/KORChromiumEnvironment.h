#pragma once
#include <string>
#include <vector>

// The environment the browser is started with: only what it needs from the host's (the program
// search path, the locale and time zone, proxies, and for a window the display), with its home
// and temporary folder inside its own profile, so that nothing it writes lands elsewhere and none
// of the host's secrets (passwords, tokens) reach it. `host` holds NAME=VALUE entries. Internal to
// the Chromium viewer.
std::vector<std::string> KORChromiumEnvironment(const std::vector<std::string>& host, const std::string& profile,
                                                bool visible);

// The process's own environment as NAME=VALUE entries.
std::vector<std::string> KORHostEnvironment();
