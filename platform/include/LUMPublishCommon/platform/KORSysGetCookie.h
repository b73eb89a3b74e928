#pragma once
#include "KORPlatformExport.h"

/// @file
/// The shared cookie store.

/// @brief A cookie of the host's shared cookie store: the one the store would send to the address
///   (domain, path, secure flag and expiry honoured). The store is shared by every HTTP client of
///   the process and the logon panel. Interactive thread.
/// @param address the absolute address the cookie would be sent to.
/// @param name the cookie's name, such as "CASTGC".
/// @param[out] value a new zero-terminated text the caller frees with `delete[]`; null when there
///   is no such cookie.
/// @param flags 0.
/// @return 0 when found, non-zero otherwise.
ExportedByKORPlatform int KORSysGetCookie(const char* address, const char* name, char** value, unsigned long flags);
