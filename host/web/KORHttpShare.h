#pragma once
#include <curl/curl.h>

// The process-wide libcurl share handle: one cookie store, one DNS cache, one connection pool
// and TLS session cache for every transfer of the host, on every thread.
namespace KORHttpShare {

// Initialises libcurl on first use. Never null.
CURLSH* Handle();
// A new easy handle attached to the share with the cookie engine on; null when out of memory.
CURL* NewEasyHandle();

}  // namespace KORHttpShare
