#pragma once
#include <string>

// korhost --version: korhost's own version, then the version of the module as the host loads it
// from the module path (the library loaded may be another build than korhost's).
std::string KorhostVersionText();
