#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

// What shows the page of a web viewer component: the scripted viewer of the tests, or a browser.
// The component gives it addresses and scripts; the backend tells the component what the page
// did through the event sink.
class ExportedByKORPlatform KORUrlViewerBackend {
 public:
  struct Event {
    enum class Kind { Notification, NavigationError, PanelClosed };
    Kind kind = Kind::Notification;
    std::string bytes;   // Notification: exactly what the page sent
    std::string detail;  // NavigationError: the reason, in words
  };
  // Called on the interactive thread from the event loop at the base level only (the backend
  // posts with KOREventLoop::Main().Post), never inside a call of the component.
  using EventSink = std::function<void(const Event&)>;
  // What the viewer noticed that a person would want to know (a dropped notification). May be
  // called from any thread.
  using JournalSink = std::function<void(const std::string& line)>;

  virtual ~KORUrlViewerBackend() = default;

  // Shows the address; success or failure arrives as events. False when it could not even ask.
  virtual bool Navigate(const std::string& address) = 0;
  // Runs the script in the page, without waiting.
  virtual bool ExecuteJavaScript(const std::string& script) = 0;
  // The panel is shown or hidden; a headless backend may ignore it.
  virtual void SetVisible(bool visible) { (void)visible; }
};

// The registry of backend kinds. A component description names the kind ("scripted",
// "chromium"); the setting KOR_URL_VIEWER overrides it for every viewer.
namespace KORUrlViewerBackends {

using Factory = std::function<std::unique_ptr<KORUrlViewerBackend>(KORUrlViewerBackend::EventSink events,
                                                                   KORUrlViewerBackend::JournalSink journal,
                                                                   std::string& error)>;
// Registers or replaces the factory of a kind.
ExportedByKORPlatform void Register(const std::string& kind, Factory factory);
// A new backend of the kind; null with `error` in words when the kind is unknown or the
// factory failed.
ExportedByKORPlatform std::unique_ptr<KORUrlViewerBackend> Create(const std::string& kind,
                                                                 KORUrlViewerBackend::EventSink events,
                                                                 KORUrlViewerBackend::JournalSink journal,
                                                                 std::string& error);
ExportedByKORPlatform std::vector<std::string> Kinds();

}  // namespace KORUrlViewerBackends
