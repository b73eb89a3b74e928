#pragma once
#include "KORPlatformExport.h"

/// @file
/// Objects that live until the process ends.

class KORBaseUnknown;

/// @brief Declares an object that lives, by design, until the process ends (a singleton, the web
///   panel), so the host's accounting of live objects leaves it out.
/// @param object the object; null does nothing.
ExportedByKORPlatform void KORDeclareProcessLifetime(const KORBaseUnknown* object);
