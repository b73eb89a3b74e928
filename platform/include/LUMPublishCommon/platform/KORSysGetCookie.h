#pragma once
#include "KORPlatformExport.h"

// The value of the named cookie that the shared cookie store would send to the address
// (domain, path, secure flag and expiry honoured). On success *value is a new zero-terminated
// text that the caller frees with delete[]; it is null when there is no such cookie. Answers 0
// when found, non-zero otherwise.
ExportedByKORPlatform int KORSysGetCookie(const char* address, const char* name, char** value, unsigned long flags);
