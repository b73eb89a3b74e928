#pragma once
#include "KORPlatformExport.h"

// Process environment of the host.

// The 8-bit value of an environment variable, or null when it is not set. The text stays valid
// until the variable is changed.
ExportedByKORPlatform const char* KORGetEnv(const char* name);
// Sets one variable for the process from an assignment text "NAME=value"; answers 0 on success,
// -1 when the text holds no '=' or an empty name.
ExportedByKORPlatform int KORPutEnv(const char* assignment);
ExportedByKORPlatform int KORGetProcessId();
