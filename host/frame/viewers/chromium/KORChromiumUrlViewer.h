#pragma once
#include <memory>
#include <string>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

#include "host/frame/viewers/KORUrlViewerBackend.h"
#include "host/frame/viewers/chromium/KORChromiumBrowser.h"

// The web viewer kind "chromium": one browser per viewer component, started when the component
// is given its first address and closed when the component goes or the process ends. The page's
// notifications, failed loads and its end reach the component as the browser reports them, at the
// event loop's base level.
class ExportedByKORPlatform KORChromiumUrlViewer : public KORUrlViewerBackend {
 public:
  // The browser options of every viewer made from now on (korhost asks for a visible window).
  static void SetBrowserOptions(const KORChromiumBrowser::Options& options);
  static KORChromiumBrowser::Options BrowserOptions();

  // Spawns a browser with the current options now, for the next viewer to start: a host that
  // knows it will show a panel lets the browser start while it does the rest of its work. Quietly
  // does nothing when the browser cannot be spawned (the viewer's own start then tells why).
  // Interactive thread only.
  static void Prestart();

  // Ends every viewer's browser (and the prestarted one) for a host that exits next: the result
  // is out, and nobody waits for the browsers' teardown or their profiles' removal, which finish
  // after the host is gone. The viewers stay and show nothing from then on.
  static void CloseAllForExit();
  // Ends every viewer's browser (and the prestarted one) at once for a host a person stopped,
  // their profiles removed before this returns (KORChromiumBrowser::CloseNow).
  static void CloseAllNow();

  // A viewer with its browser running on a blank page (the prestarted one when its options are
  // still the current ones); null with `error` in words when the browser could not start.
  static std::unique_ptr<KORChromiumUrlViewer> Start(EventSink events, JournalSink journal, std::string& error);
  ~KORChromiumUrlViewer() override;

  bool Navigate(const std::string& address) override;
  bool ExecuteJavaScript(const std::string& script) override;
  void SetVisible(bool visible) override { _Visible = visible; }

  bool Visible() const { return _Visible; }
  // The browser itself, for what the component does not offer (a test playing a person's clicks,
  // korhost's screenshot).
  KORChromiumBrowser& Browser() { return *_Browser; }

 private:
  explicit KORChromiumUrlViewer(std::unique_ptr<KORChromiumBrowser> browser) : _Browser(std::move(browser)) {}

  std::unique_ptr<KORChromiumBrowser> _Browser;
  bool _Visible = false;
};
