/*
 * Turns each change of the "Url" property into a navigation of the backend, and each backend event
 * into a SendEvent call to the controller. Control goes in through OnPropertyChanged, which makes
 * the backend when there is none, and comes back through Deliver, reached from the event loop by
 * way of the shared Target. ExecuteJavaScript and OnShownChanged act only on a backend that
 * already exists.
 */
#include "host/frame/viewers/KORCAfrUrlViewerComponent.h"

#include <LUMPublishCommon/platform/KORBinary.h>
#include <LUMPublishCommon/platform/KORBoxingOfKORBinary.h>
#include <LUMPublishCommon/platform/KORBoxingOfKORUnicodeString.h>

#include "host/frame/window/KORFrmJournal.h"
#include "host/system/KOREventLoop.h"

struct KORCAfrUrlViewerComponent::Target {
  KORCAfrUrlViewerComponent* viewer;
};

KORCAfrUrlViewerComponent::KORCAfrUrlViewerComponent(std::string name, std::string viewerKind)
    : KORCAfrFrameComponent(std::move(name), "UrlViewer"),
      _ViewerKind(std::move(viewerKind)),
      _Target(std::make_shared<Target>(Target{this})) {}

KORCAfrUrlViewerComponent::~KORCAfrUrlViewerComponent() {
  // The link is cut before the backend goes, so an event that comes while the backend is being
  // destroyed, or is still queued in the loop, finds no component.
  _Target->viewer = nullptr;
  _Backend.reset();
}

HRESULT KORCAfrUrlViewerComponent::QueryInterface(const IID& iid, void** out) {
  if (iid == KORICAfrUrlViewer::ClassId()) return KORQueryAs<KORICAfrUrlViewer>(this, iid, out);
  return KORCAfrFrameComponent::QueryInterface(iid, out);
}

// Does nothing when a backend exists. On failure _Backend stays null and _BackendError holds the
// reason, so the next address tries again.
bool KORCAfrUrlViewerComponent::EnsureBackend() {
  if (_Backend) return true;
  std::weak_ptr<Target> target = _Target;
  auto events = [target](const KORUrlViewerBackend::Event& event) {
    if (auto t = target.lock(); t && t->viewer) t->viewer->Deliver(event);
  };
  // A browser may journal from its own thread: this sink touches nothing of the component.
  auto journal = [path = Path()](const std::string& line) {
    KORFrmJournal::Add({KORFrmJournal::Kind::Viewer, path, "", line, 0});
  };
  _BackendError.clear();
  _Backend = KORUrlViewerBackends::Create(_ViewerKind, events, journal, _BackendError);
  // The panel may have been shown before there was a backend, when OnShownChanged had nobody to
  // tell; the new backend catches up here.
  if (_Backend) _Backend->SetVisible(IsShown());
  return _Backend != nullptr;
}

void KORCAfrUrlViewerComponent::OnPropertyChanged(const std::string& name, const KORUnicodeString& value) {
  if (name != "Url") return;
  KORFrmJournal::Add({KORFrmJournal::Kind::PanelAddress, Path(), "", value.Utf8(), 0});
  // An empty address shows an empty page.
  const std::string address = value.IsEmpty() ? std::string("about:blank") : value.Utf8();
  // True means only that the address was handed over; a page that then fails to load is told later
  // as a NavigationError event.
  if (EnsureBackend() && _Backend->Navigate(address)) return;
  if (_Backend) {
    // A viewer that cannot even be asked (its browser died with the page) is started afresh once.
    KORFrmJournal::Add({KORFrmJournal::Kind::Viewer, Path(), "", "the web viewer stopped; starting it again", 0});
    _Backend.reset();
    if (EnsureBackend() && _Backend->Navigate(address)) return;
    // Create clears the error before it calls the factory, so a backend that was made but refused
    // the address can leave no reason; the message below needs one.
    if (_Backend && _BackendError.empty()) _BackendError = "it does not show pages";
    _Backend.reset();
  }
  // No page can be shown: the controller hears it as a page that did not load.
  const std::string reason = "the web viewer \"" + _ViewerKind + "\" could not start: " + _BackendError;
  std::weak_ptr<Target> target = _Target;
  // Posted rather than delivered here, so the controller hears the failure from the event loop, as
  // with a backend's own events, and not inside its own setting of the property.
  KOREventLoop::Main().Post([target, reason] {
    if (auto t = target.lock(); t && t->viewer)
      t->viewer->Deliver({KORUrlViewerBackend::Event::Kind::NavigationError, "", reason});
  });
}

// Makes no backend: before the first address there is no page to run in, so the call fails. S_OK
// says that the script was handed over, not that it ran without error.
HRESULT KORCAfrUrlViewerComponent::ExecuteJavaScript(const KORUnicodeString& script) {
  if (!_Backend) return E_FAIL;
  if (!script.IsEmpty()) KORFrmJournal::Add({KORFrmJournal::Kind::Script, Path(), "", script.Utf8(), 0});
  return _Backend->ExecuteJavaScript(script.Utf8()) ? S_OK : E_FAIL;
}

void KORCAfrUrlViewerComponent::OnShownChanged(bool shown) {
  if (_Backend) _Backend->SetVisible(shown);
}

void KORCAfrUrlViewerComponent::Deliver(const KORUrlViewerBackend::Event& event) {
  KORListValKORBaseUnknown_var arguments;
  KORString eventId;
  switch (event.kind) {
    case KORUrlViewerBackend::Event::Kind::Notification:
      eventId = "JavaScriptNotification";
      // The size travels with the pointer, so a zero byte inside the notification does not cut it
      // short.
      arguments.Append(KORBoxingOfKORBinary::Box(
          KORBinary(reinterpret_cast<const unsigned char*>(event.bytes.data()), static_cast<int>(event.bytes.size()))));
      break;
    case KORUrlViewerBackend::Event::Kind::NavigationError:
      eventId = "NavigationError";
      KORFrmJournal::Add({KORFrmJournal::Kind::Viewer, Path(), "", "the page could not be loaded: " + event.detail, 0});
      arguments.Append(KORBoxingOfKORUnicodeString::Box(KORUnicodeString(event.detail)));
      break;
    case KORUrlViewerBackend::Event::Kind::PanelClosed:
      eventId = "PanelClosed";
      KORFrmJournal::Add({KORFrmJournal::Kind::Viewer, Path(), "", "the page was closed", 0});
      break;
  }
  SendEvent(eventId, arguments);
}
