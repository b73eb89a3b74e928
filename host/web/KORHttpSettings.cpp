/*
 * Keeps the settings of HTTP transfers in one store for the process, guarded by a mutex. The store
 * fills itself on first use with the defaults and the overrides from the environment. Current
 * returns a copy, so values fetched earlier do not change when Set replaces the whole set; Reset
 * reads the environment again.
 */
#include "host/web/KORHttpSettings.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>

#include <LUMPublishCommon/platform/KORSysEnvironment.h>

namespace {

// Gives no value for a variable that is unset, empty, malformed or out of range, so the caller
// keeps its default. "30s" is refused because parsing stops at the "s".
std::optional<long long> ReadNumber(const char* name, long long min, long long max) {
  const char* text = KORGetEnv(name);
  if (!text || !*text) return std::nullopt;
  // strtoll sets errno on overflow but does not clear it on success, so a leftover error would
  // reject a good number.
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (errno != 0 || *end != '\0' || value < min || value > max) return std::nullopt;
  return value;
}

struct Store {
  std::mutex mutex;
  KORHttpSettingsValues values = KORHttpSettings::FromEnvironment();
};

Store& TheStore() {
  // A function-local static is initialized once, even when several threads arrive here first.
  static Store* store = new Store;  // read by workers until the process ends
  return *store;
}

}  // namespace

KORHttpSettingsValues KORHttpSettings::FromEnvironment() {
  KORHttpSettingsValues v;
  constexpr long long day = 24 * 3600;
  if (auto n = ReadNumber("KOR_HTTP_CONNECT_TIMEOUT", 1, day)) v.connectTimeout = std::chrono::seconds(*n);
  if (auto n = ReadNumber("KOR_HTTP_LOW_SPEED_LIMIT", 1, 1ll << 40)) v.lowSpeedLimitBytesPerSecond = static_cast<long>(*n);
  if (auto n = ReadNumber("KOR_HTTP_LOW_SPEED_TIME", 1, day)) v.lowSpeedTime = std::chrono::seconds(*n);
  if (auto n = ReadNumber("KOR_HTTP_TIMEOUT", 0, day)) v.totalTimeout = std::chrono::seconds(*n);
  if (auto n = ReadNumber("KOR_HTTP_MIN_UPLOAD_RATE", 1, 1ll << 40)) v.minUploadBytesPerSecond = static_cast<std::uint64_t>(*n);
  if (auto n = ReadNumber("KOR_HTTP_MAX_REDIRECTS", 0, 100)) v.maxRedirects = static_cast<long>(*n);
  if (auto n = ReadNumber("KOR_HTTP_MAX_RESPONSE_BYTES", 1, 1ll << 40)) v.maxResponseBytes = static_cast<std::uint64_t>(*n);
  if (const char* ca = KORGetEnv("KOR_HTTP_CA_FILE"); ca && *ca) v.caFile = ca;
  return v;
}

KORHttpSettingsValues KORHttpSettings::Current() {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  return s.values;
}

void KORHttpSettings::Set(const KORHttpSettingsValues& values) {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  s.values = values;
}

void KORHttpSettings::Reset() { Set(FromEnvironment()); }
