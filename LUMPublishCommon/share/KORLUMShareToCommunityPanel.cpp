// The share command's web panel: showing the share page, switching it to another server and
// running the completion script in it.
#include <optional>
#include <string>

#include <LUMPublishCommon/platform/KORAfrCreateorGetStartWindow.h>
#include <LUMPublishCommon/platform/KORBoxingOfKORUnicodeString.h>
#include <LUMPublishCommon/platform/KORCAfrComponentServices.h>
#include <LUMPublishCommon/platform/KORFrmLayout.h>
#include <LUMPublishCommon/platform/KORICAfrComponent.h>
#include <LUMPublishCommon/platform/KORICAfrComponentController.h>
#include <LUMPublishCommon/platform/KORICAfrProperty.h>
#include <LUMPublishCommon/platform/KORICAfrUrlViewer.h>
#include <LUMPublishCommon/platform/KORSysEnvironment.h>

#include "LUMPublishCommon/settings/KORLUMPublishServices.h"
#include "LUMPublishCommon/share/KORLUMShareToCommunityCmd.h"
#include "LUMPublishCommon/share/KORLUMShareToCommunityController.h"
#include "LUMPublishCommon/share/KORLUMPlatformInstance.h"
#include "LUMPublishCommon/share/KORLUMSharePageAddress.h"

namespace {

// The viewer is created under this name, and RunScript and SetPageAddress find it by the same
// name; with a different one their lookups would give no viewer.
const KORString kViewerName("CommunityUrlViewer");

// "QOLO_INTERNAL_SHARE_URL" as it was at the first opening of the process.
const std::optional<std::string>& InternalShareUrl() {
  // The text is copied out of the environment, so it stays valid when the variable changes later.
  // A variable set to an empty text still counts as given here.
  static const std::optional<std::string> value = [] {
    const char* text = KORGetEnv("QOLO_INTERNAL_SHARE_URL");
    return text ? std::optional<std::string>(text) : std::nullopt;
  }();
  return value;
}

}  // namespace

// Looks for the panel by name first and makes one when there is none, so commands that run one
// after another share a panel. The answer is 1 on every path, also when no panel could be shown.
int KORLUMShareToCommunityCmd::OpenPanel() {
  const std::optional<std::string>& internal = InternalShareUrl();
  const KORUnicodeString address =
      internal ? KORUnicodeString(*internal) : KORLUMSharePageAddress(KORLUMPublishServices::GetQoLoURL());

  KORICAfrComponent* panel = nullptr;
  KORCAfrComponentServices::KORCAfrGetComponent(_PanelName, panel);
  if (panel) {
    // An earlier command left the panel hidden: it serves this command from now on.
    BindController(panel);
    SetPageAddress(panel, address);
    // This viewer already existed with an earlier address, so the new one is followed by a
    // refresh; a newly made panel below gets none.
    panel->RefreshComponent();
    panel->SetVisible(1);
    panel->AttachObject(KORBaseUnknown_var());
    panel->Release();
    return 1;
  }

  KORFrmLayout* layout = KORFrmLayout::GetCurrentLayout();
  if (!layout) return 1;
  // With no window in the layout a start window is asked for. The list is then read again, because
  // that request may have failed, and without a window no panel is made.
  if (layout->GetWindowList(nullptr, 0).Size() == 0) {
    KORFrmWindow* start = nullptr;
    KORAfrCreateorGetStartWindow(start);
    if (start) start->Release();
    if (layout->GetWindowList(nullptr, 0).Size() == 0) return 1;
  }
  // Set for the whole process, and before the viewer is created, so that it is already in place at
  // that moment.
  KORPutEnv("KORCEF_AUTOLOGIN=1");
  KORCAfrComponentServices::KORCAfrInstantiateComponent(KORString("KORLUMShareToCommunityUrlViewer.xml"), kViewerName,
                                                        _PanelName, panel);
  if (!panel) return 1;
  SetPageAddress(panel, address);
  BindController(panel);
  panel->SetVisible(1);
  panel->AttachObject(KORBaseUnknown_var());
  panel->Release();
  return 1;
}

// An empty address skips the server check and goes straight to KORLUMSharePageAddress. When the
// panel is gone nothing is shown and the answer is still S_OK.
HRESULT KORLUMShareToCommunityCmd::ChangePlatform(const KORUnicodeString& address) {
  // The page may move only to a server the host is configured for; it stays where it is, and the
  // person reads the login error, as for an upload to such a server.
  if (!address.IsEmpty() && !KORLUMIsConfiguredPlatformInstance(address)) {
    ShowError(KORString("ErrorLoginTitle"), KORString("ErrorLoginMessage"), nullptr, 0);
    return S_OK;
  }
  const KORUnicodeString page = KORLUMSharePageAddress(address);
  KORICAfrComponent* panel = nullptr;
  if (KORCAfrComponentServices::KORCAfrGetComponent(_PanelName, panel) >= 0 && panel) {
    SetPageAddress(panel, page);
    panel->RefreshComponent();
    panel->Release();
  }
  return S_OK;
}

// Goes from the panel to its child viewer and from there to the URL viewer interface, which is
// given the script. The result tells about these lookups, not about how the script itself ended.
// Each pointer obtained on the way is released here.
HRESULT KORLUMShareToCommunityCmd::RunScript(KORUnicodeString script) {
  KORICAfrComponent* panel = nullptr;
  HRESULT result = KORCAfrComponentServices::KORCAfrGetComponent(_PanelName, panel);
  if (result < 0 || !panel) return result;
  KORICAfrComponent* viewerComponent = nullptr;
  panel->GetChildComponent(viewerComponent, kViewerName);
  if (viewerComponent) {
    void* out = nullptr;
    result = viewerComponent->QueryInterface(IID_KORICAfrUrlViewer, &out);
    if (result >= 0 && out) {
      auto* viewer = static_cast<KORICAfrUrlViewer*>(out);
      const KORUnicodeString copy = script;
      viewer->ExecuteJavaScript(copy);
      viewer->ExecuteJavaScript(KORUnicodeString());
      viewer->Release();
    }
    viewerComponent->Release();
  }
  panel->Release();
  return result;
}

// Does nothing when the panel has no child of that name or the child has no Url property. The
// address is boxed because the property is given an object, not a plain string.
void KORLUMShareToCommunityCmd::SetPageAddress(KORICAfrComponent* panel, const KORUnicodeString& address) {
  KORICAfrComponent* viewer = nullptr;
  panel->GetChildComponent(viewer, kViewerName);
  if (!viewer) return;
  KORICAfrProperty* url = nullptr;
  viewer->GetComponentProperty(KORString("Url"), url);
  if (url) {
    url->SetPropertyValue(KORBoxingOfKORUnicodeString::Box(address), 0);
    url->Release();
  }
  viewer->Release();
}

// The controller has one reference from its creation and one from QueryInterface. Both are dropped
// here, so it lives on through the panel that keeps it. On a reused panel, a controller of an
// ended command ignores what it receives, because its token has expired.
void KORLUMShareToCommunityCmd::BindController(KORICAfrComponent* panel) {
  auto* controller = new KORLUMShareToCommunityController(this);
  if (!controller) return;
  void* out = nullptr;
  if (controller->QueryInterface(IID_KORICAfrComponentController, &out) >= 0 && out) {
    auto* handler = static_cast<KORICAfrComponentController*>(out);
    panel->AttachController(handler);
    handler->Release();
  }
  controller->Release();
}
