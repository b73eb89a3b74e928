#pragma once
#include "KORPlatformExport.h"

/// @file
/// The process environment of the host.

// Process environment of the host.

/// @brief The value of an environment variable, the module's only configuration.
/// @param name the variable's name.
/// @return its 8-bit value, valid until the variable is changed; null when it is not set (or
///   `name` is null).
ExportedByKORPlatform const char* KORGetEnv(const char* name);
/// @brief Sets one variable for the process.
/// @param assignment the text "NAME=value".
/// @return 0 on success; -1 when the text holds no '=' or an empty name.
ExportedByKORPlatform int KORPutEnv(const char* assignment);
/// @brief The process number.
/// @return it.
ExportedByKORPlatform int KORGetProcessId();
