#pragma once
#include "KORPlatformExport.h"

class KORBaseUnknown;

// Declares an object that lives, by design, until the process ends (a singleton, the web panel),
// so the host's accounting of live objects leaves it out.
ExportedByKORPlatform void KORDeclareProcessLifetime(const KORBaseUnknown* object);
