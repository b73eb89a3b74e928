#pragma once
#include <string>

// The second line of korhost --version: the version of the module as the host loads it from the
// module path (the library loaded may be another build than korhost's), and where it lies.
std::string KorhostModuleVersionLine();
