/*
 * Keeps a process-wide map from kind to factory and makes web viewer backends from it. The
 * scripted kind is there from the first use; others are added by Register, and Create looks a kind
 * up and runs its factory. One mutex guards the map, and it is held only while the map is read or
 * changed.
 */
#include <map>
#include <memory>
#include <mutex>

#include "host/frame/viewers/KORScriptedUrlViewer.h"
#include "host/frame/viewers/KORUrlViewerBackend.h"

namespace KORUrlViewerBackends {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, Factory> factories;
};

Registry& TheRegistry() {
  // Built once, on first use, and not deleted, so it still works for code that runs during static
  // destruction.
  static Registry* registry = [] {
    auto* r = new Registry;
    r->factories["scripted"] = [](KORUrlViewerBackend::EventSink events, KORUrlViewerBackend::JournalSink journal,
                                  std::string&) -> std::unique_ptr<KORUrlViewerBackend> {
      return std::make_unique<KORScriptedUrlViewer>(std::move(events), std::move(journal));
    };
    // A browser backend registers its kind ("chromium") with Register.
    return r;
  }();
  return *registry;
}

}  // namespace

void Register(const std::string& kind, Factory factory) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.factories[kind] = std::move(factory);
}

std::unique_ptr<KORUrlViewerBackend> Create(const std::string& kind, KORUrlViewerBackend::EventSink events,
                                            KORUrlViewerBackend::JournalSink journal, std::string& error) {
  // The factory is copied out so that it runs without the lock: a factory may be slow, or may
  // itself call Register or Kinds, which would deadlock on this mutex.
  Factory factory;
  {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.factories.find(kind);
    if (it != r.factories.end()) factory = it->second;
  }
  if (!factory) {
    error = "no web viewer of the kind \"" + kind + "\" in this host; set KOR_URL_VIEWER to one of:";
    // Kinds takes the same mutex, which is why the lookup above ends its lock first.
    for (const std::string& known : Kinds()) error += " " + known;
    return nullptr;
  }
  error.clear();
  auto backend = factory(std::move(events), std::move(journal), error);
  // A factory that returns null without a reason still gives the caller a message to show.
  if (!backend && error.empty()) error = "the web viewer \"" + kind + "\" did not start";
  return backend;
}

std::vector<std::string> Kinds() {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  std::vector<std::string> kinds;
  for (const auto& [kind, factory] : r.factories) kinds.push_back(kind);
  return kinds;
}

}  // namespace KORUrlViewerBackends
