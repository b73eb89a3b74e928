/*
 * Keeps a table of live objects by address, each with a flag for those meant to last until the
 * process ends. Construction and destruction of the base class add and remove entries, while Count
 * and Describe walk the table and pass over the flagged ones. One mutex guards the table; the
 * number of allocations still to fail is a separate atomic.
 */
#include "KORLiveObjects.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <unordered_map>

#include <LUMPublishCommon/platform/KORBaseUnknown.h>
#include <LUMPublishCommon/platform/KORProcessLifetime.h>

namespace KORLiveObjects {
namespace {

struct Registry {
  std::mutex mutex;
  std::unordered_map<const KORBaseUnknown*, bool> objects;  // value: process lifetime
};

// Never destroyed: objects may unregister during static destruction.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

std::atomic<int> pendingAllocationFailures{0};

// The demangler allocates its result with malloc, hence std::free as deleter. If it fails, the
// mangled name is answered.
std::string Demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return status == 0 && out ? std::string(out.get()) : std::string(name);
}

}  // namespace

void Register(const KORBaseUnknown* object) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.objects.emplace(object, false);
}

void Unregister(const KORBaseUnknown* object) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.objects.erase(object);
}

void MarkProcessLifetime(const KORBaseUnknown* object) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  auto it = r.objects.find(object);
  // An address that is not registered is ignored.
  if (it != r.objects.end()) it->second = true;
}

std::size_t Count() {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  std::size_t n = 0;
  for (const auto& [object, lifetime] : r.objects)
    if (!lifetime) ++n;
  return n;
}

std::vector<std::string> Describe() {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  std::vector<std::string> names;
  // typeid on the dereferenced pointer gives the run-time class, not KORBaseUnknown.
  for (const auto& [object, lifetime] : r.objects)
    if (!lifetime) names.push_back(Demangle(typeid(*object).name()));
  return names;
}

void FailNextAllocations(int count) { pendingAllocationFailures = count; }

bool ConsumeAllocationFailure() {
  int n = pendingAllocationFailures.load();
  // A failed exchange reloads n, so the loop tries again or stops at zero. After
  // FailNextAllocations(2), two calls answer true and the third false, even when threads compete.
  while (n > 0)
    if (pendingAllocationFailures.compare_exchange_weak(n, n - 1)) return true;
  return false;
}

}  // namespace KORLiveObjects

void KORDeclareProcessLifetime(const KORBaseUnknown* object) { KORLiveObjects::MarkProcessLifetime(object); }
