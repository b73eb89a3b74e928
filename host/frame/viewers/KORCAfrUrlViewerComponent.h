#pragma once
#include <memory>
#include <string>

#include <LUMPublishCommon/platform/KORICAfrUrlViewer.h>

#include "host/frame/components/KORCAfrFrameComponent.h"
#include "host/frame/viewers/KORUrlViewerBackend.h"

// The web viewer component: its "Url" property is the address shown, ExecuteJavaScript runs a
// script in the page, and what the page does comes back as events to the controller:
// "JavaScriptNotification" (a boxed KORBinary of the bytes), "NavigationError" (a boxed text,
// the reason), "PanelClosed". The backend that shows the page is made at the first address,
// so a panel that is never shown costs no browser.
class KORCAfrUrlViewerComponent : public KORCAfrFrameComponent, public KORICAfrUrlViewer {
 public:
  KORCAfrUrlViewerComponent(std::string name, std::string viewerKind);
  ~KORCAfrUrlViewerComponent() override;

  HRESULT QueryInterface(const IID& iid, void** out) override;

  HRESULT ExecuteJavaScript(const KORUnicodeString& script) override;

  const std::string& ViewerKind() const { return _ViewerKind; }
  // Null until the first address was given, or when the backend could not be made.
  KORUrlViewerBackend* Backend() const { return _Backend.get(); }

  void OnPropertyChanged(const std::string& name, const KORUnicodeString& value) override;

 protected:
  void OnShownChanged(bool shown) override;

 private:
  struct Target;
  bool EnsureBackend();
  void Deliver(const KORUrlViewerBackend::Event& event);

  std::string _ViewerKind;
  std::unique_ptr<KORUrlViewerBackend> _Backend;
  std::string _BackendError;
  // Events posted by the backend find the component through it, or nothing once it is gone.
  std::shared_ptr<Target> _Target;
};
