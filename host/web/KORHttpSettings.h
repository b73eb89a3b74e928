#pragma once
#include <chrono>
#include <cstdint>
#include <string>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

// Settings of every HTTP transfer of the host (synchronous clients, asynchronous GETs, the logon
// panel). Read from the environment on first use; the host application and tests may replace them.
//
//   KOR_HTTP_CONNECT_TIMEOUT     seconds to establish a connection (default 10)
//   KOR_HTTP_LOW_SPEED_LIMIT     bytes per second below which a transfer counts as stalled (default 1024)
//   KOR_HTTP_LOW_SPEED_TIME      seconds a transfer may stay stalled before it fails (default 30)
//   KOR_HTTP_TIMEOUT             seconds a request with its redirects may take, 0 for no limit
//                                (default 120); a request body adds the time it needs at
//   KOR_HTTP_MIN_UPLOAD_RATE     bytes per second (default 32768)
//   KOR_HTTP_MAX_REDIRECTS       redirects followed before a request fails (default 10)
//   KOR_HTTP_MAX_RESPONSE_BYTES  largest response body accepted (default 1 GiB)
//   KOR_HTTP_CA_FILE             file of trusted CA certificates (PEM) instead of the system's
//
// Peer and host verification of TLS are always on; no setting turns them off.
struct ExportedByKORPlatform KORHttpSettingsValues {
  std::chrono::milliseconds connectTimeout{10000};
  // A trickle (a few bytes a second) stays under the floor and fails; a slow real network does not.
  long lowSpeedLimitBytesPerSecond = 1024;
  std::chrono::seconds lowSpeedTime{30};
  // Every request ends in bounded time: the small ones within this, an upload within this plus
  // its size at the slowest upload rate given time for.
  std::chrono::milliseconds totalTimeout{120000};
  std::uint64_t minUploadBytesPerSecond = 32768;
  long maxRedirects = 10;
  std::uint64_t maxResponseBytes = 1ull << 30;
  std::string caFile;
};

class ExportedByKORPlatform KORHttpSettings {
 public:
  static KORHttpSettingsValues Current();
  static void Set(const KORHttpSettingsValues& values);
  // Back to the defaults with the environment applied.
  static void Reset();
  // The defaults with the environment variables above applied (invalid values are ignored).
  static KORHttpSettingsValues FromEnvironment();
};
