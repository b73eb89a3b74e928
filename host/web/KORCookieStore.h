#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

// One cookie of the shared store.
struct ExportedByKORPlatform KORCookie {
  std::string domain;              // host name, without a leading dot
  bool includeSubdomains = false;  // false: a host-only cookie
  std::string path = "/";
  bool secure = false;
  bool httpOnly = false;
  std::int64_t expires = 0;        // seconds since the epoch; 0 for a session cookie
  std::string name;
  std::string value;
};

// The process-wide cookie store that every HTTP transfer of the host uses (KORHttpClient, the
// asynchronous GET, the logon panel, KORSysGetCookie). Host-side API for korhost and tests.
// Cookie values are secrets: Names() is the form for any log.
class ExportedByKORPlatform KORCookieStore {
 public:
  static void Clear();
  // Adds or replaces a cookie (from a visible browser, from a test). False for a cookie the store
  // cannot hold (empty name or domain, control characters, tabs).
  static bool Import(const KORCookie& cookie);
  // Takes every cookie of that name out of the store.
  static void Remove(std::string_view name);
  static std::vector<KORCookie> List();
  static std::vector<std::string> Names();
  // The value of the cookie that would be sent to the address: domain (host-only or domain
  // cookie), path prefix, secure only over https, not expired. When several match, the one with
  // the longest path, as a browser sends first.
  static std::optional<std::string> ValueFor(std::string_view address, std::string_view name);
};
