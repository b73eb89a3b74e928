#include "host/frame/viewers/chromium/KORChromiumUrlViewer.h"

#include <cstdlib>
#include <mutex>
#include <set>

namespace {

struct ViewerSettings {
  std::mutex mutex;
  KORChromiumBrowser::Options options;
};

ViewerSettings& Settings() {
  static auto* settings = new ViewerSettings;
  return *settings;
}

// The viewers whose browsers are running, and the browser prestarted for the next viewer. The
// frame keeps its panels for the whole process, so their browsers would outlive it; they are
// closed, reaped and their profiles removed at exit.
struct OpenViewers {
  std::mutex mutex;
  std::set<KORChromiumBrowser*> browsers;
  std::unique_ptr<KORChromiumBrowser> prestarted;
};

OpenViewers& Open();

// Closes every running browser and the prestarted one, each with `close`, outside the lock.
void CloseAll(void (KORChromiumBrowser::*close)()) {
  OpenViewers& open = Open();
  std::set<KORChromiumBrowser*> browsers;
  std::unique_ptr<KORChromiumBrowser> prestarted;
  {
    std::lock_guard lock(open.mutex);
    browsers.swap(open.browsers);
    prestarted.swap(open.prestarted);
  }
  for (KORChromiumBrowser* browser : browsers) (browser->*close)();
  if (prestarted) (prestarted.get()->*close)();
}

OpenViewers& Open() {
  static auto* open = [] {
    auto* viewers = new OpenViewers;
    std::atexit([] { CloseAll(&KORChromiumBrowser::Close); });
    return viewers;
  }();
  return *open;
}

KORUrlViewerBackend::Event::Kind KindOf(KORChromiumBrowser::EventKind kind) {
  switch (kind) {
    case KORChromiumBrowser::EventKind::Notification: return KORUrlViewerBackend::Event::Kind::Notification;
    case KORChromiumBrowser::EventKind::NavigationError: return KORUrlViewerBackend::Event::Kind::NavigationError;
    case KORChromiumBrowser::EventKind::PanelClosed: break;
  }
  return KORUrlViewerBackend::Event::Kind::PanelClosed;
}

// The registry learns the kind when the host library is loaded.
[[maybe_unused]] const bool registered = [] {
  KORUrlViewerBackends::Register(
      "chromium", [](KORUrlViewerBackend::EventSink events, KORUrlViewerBackend::JournalSink journal,
                     std::string& error) -> std::unique_ptr<KORUrlViewerBackend> {
        return KORChromiumUrlViewer::Start(std::move(events), std::move(journal), error);
      });
  return true;
}();

}  // namespace

void KORChromiumUrlViewer::SetBrowserOptions(const KORChromiumBrowser::Options& options) {
  std::lock_guard lock(Settings().mutex);
  Settings().options = options;
}

KORChromiumBrowser::Options KORChromiumUrlViewer::BrowserOptions() {
  std::lock_guard lock(Settings().mutex);
  return Settings().options;
}

void KORChromiumUrlViewer::Prestart() {
  auto browser = std::make_unique<KORChromiumBrowser>();
  std::string error;
  if (!browser->Launch(BrowserOptions(), error)) return;
  std::unique_ptr<KORChromiumBrowser> replaced;
  OpenViewers& open = Open();
  std::lock_guard lock(open.mutex);
  replaced.swap(open.prestarted);
  open.prestarted = std::move(browser);
  // `replaced` closes once the lock is released.
}

void KORChromiumUrlViewer::CloseAllForExit() { CloseAll(&KORChromiumBrowser::CloseForExit); }

void KORChromiumUrlViewer::CloseAllNow() { CloseAll(&KORChromiumBrowser::CloseNow); }

std::unique_ptr<KORChromiumUrlViewer> KORChromiumUrlViewer::Start(EventSink events, JournalSink journal,
                                                                  std::string& error) {
  const KORChromiumBrowser::Options options = BrowserOptions();
  std::unique_ptr<KORChromiumBrowser> browser;
  OpenViewers& open = Open();
  {
    std::lock_guard lock(open.mutex);
    browser.swap(open.prestarted);
  }
  // One launched for other options, or that ended meanwhile, is closed and replaced by Start.
  if (!browser) browser = std::make_unique<KORChromiumBrowser>();
  std::unique_ptr<KORChromiumUrlViewer> viewer(new KORChromiumUrlViewer(std::move(browser)));
  // The browser posts its events as module work, so they already arrive at the base level.
  auto forward = [events = std::move(events)](const KORChromiumBrowser::Event& event) {
    if (events) events({KindOf(event.kind), event.bytes, event.detail});
  };
  if (!viewer->_Browser->Start(options, std::move(forward), std::move(journal), error)) return nullptr;
  std::lock_guard lock(open.mutex);
  open.browsers.insert(viewer->_Browser.get());
  return viewer;
}

KORChromiumUrlViewer::~KORChromiumUrlViewer() {
  {
    OpenViewers& open = Open();
    std::lock_guard lock(open.mutex);
    open.browsers.erase(_Browser.get());
  }
  _Browser->Close();
}

bool KORChromiumUrlViewer::Navigate(const std::string& address) {
  // A browser whose page ended cannot show another: the component then starts a new viewer.
  if (!_Browser->IsAlive()) return false;
  // An address the browser refuses is told as NavigationError; the browser itself is fine.
  return _Browser->Navigate(address) || _Browser->IsAlive();
}

bool KORChromiumUrlViewer::ExecuteJavaScript(const std::string& script) {
  // The frame follows each script with an empty one; the page has nothing to run for it.
  if (script.empty()) return _Browser->IsAlive();
  return _Browser->ExecuteJavaScript(script);
}
