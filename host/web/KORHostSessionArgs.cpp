/*
 * Keeps the host session's named arguments in one mutex-guarded map and answers QRTSysTSGetArg
 * from it. Lookups return copies, so no reference into the map outlives the lock.
 */
#include "host/web/KORHostSessionArgs.h"

#include <map>
#include <mutex>

#include <LUMPublishCommon/platform/KORUnicodeString.h>
#include <LUMPublishCommon/platform/QRTSysTSGetArg.h>

namespace {

struct Args {
  std::mutex mutex;
  std::map<std::string, std::string> values;
};

Args& TheArgs() {
  // Never deleted, so calls made while the process is ending still find a live map and mutex.
  static Args* args = new Args;
  return *args;
}

}  // namespace

void KORHostSessionArgs::Set(const std::string& name, const std::string& value) {
  Args& a = TheArgs();
  std::lock_guard lock(a.mutex);
  a.values[name] = value;
}

void KORHostSessionArgs::Remove(const std::string& name) {
  Args& a = TheArgs();
  std::lock_guard lock(a.mutex);
  a.values.erase(name);
}

void KORHostSessionArgs::Clear() {
  Args& a = TheArgs();
  std::lock_guard lock(a.mutex);
  a.values.clear();
}

std::optional<std::string> KORHostSessionArgs::Get(const std::string& name) {
  Args& a = TheArgs();
  std::lock_guard lock(a.mutex);
  const auto it = a.values.find(name);
  if (it == a.values.end()) return std::nullopt;
  return it->second;
}

// A null, empty or unknown name gives E_FAIL and leaves value as it was. The two int parameters
// are neither read nor written.
HRESULT QRTSysTSGetArg(const char* name, int&, int&, KORUnicodeString& value) {
  if (!name || !*name) return E_FAIL;
  const auto found = KORHostSessionArgs::Get(name);
  if (!found) return E_FAIL;
  value = KORUnicodeString(std::string_view(*found));
  return S_OK;
}
