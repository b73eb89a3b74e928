#pragma once
#include <chrono>
#include <cstdint>
#include <string>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

// Settings of every HTTP transfer of the host (synchronous clients, asynchronous GETs, the logon
// panel). Read from the environment on first use; the host application and tests may replace them.
//
//   KOR_HTTP_CONNECT_TIMEOUT     seconds to establish a connection (default 10)
//   KOR_HTTP_LOW_SPEED_LIMIT     bytes per second below which a transfer counts as stalled (default 1)
//   KOR_HTTP_LOW_SPEED_TIME      seconds a transfer may stay stalled before it fails (default 30)
//   KOR_HTTP_TIMEOUT             seconds a whole transfer may take, 0 for no limit (default 0)
//   KOR_HTTP_MAX_REDIRECTS       redirects followed before a request fails (default 10)
//   KOR_HTTP_MAX_RESPONSE_BYTES  largest response body accepted (default 1 GiB)
//   KOR_HTTP_CA_FILE             file of trusted CA certificates (PEM) instead of the system's
//
// Peer and host verification of TLS are always on; no setting turns them off.
struct ExportedByKORPlatform KORHttpSettingsValues {
  std::chrono::milliseconds connectTimeout{10000};
  long lowSpeedLimitBytesPerSecond = 1;
  std::chrono::seconds lowSpeedTime{30};
  std::chrono::seconds totalTimeout{0};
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
