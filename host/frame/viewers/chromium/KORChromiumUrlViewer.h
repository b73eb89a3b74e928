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

  // A viewer with its browser running on a blank page; null with `error` in words when the
  // browser could not start.
  static std::unique_ptr<KORChromiumUrlViewer> Start(EventSink events, JournalSink journal, std::string& error);
  ~KORChromiumUrlViewer() override;

  bool Navigate(const std::string& address) override;
  bool ExecuteJavaScript(const std::string& script) override;
  void SetVisible(bool visible) override { _Visible = visible; }

  bool Visible() const { return _Visible; }
  // The browser itself, for what the component does not offer (a test playing a person's clicks,
  // korhost's screenshot).
  KORChromiumBrowser& Browser() { return _Browser; }

 private:
  KORChromiumUrlViewer() = default;

  KORChromiumBrowser _Browser;
  bool _Visible = false;
};
