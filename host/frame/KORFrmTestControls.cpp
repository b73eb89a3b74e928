#include "host/frame/KORFrmTestControls.h"

#include <cstdio>

#include <LUMPublishCommon/platform/KORAfrCommandHeaderArgs.h>
#include <LUMPublishCommon/platform/KORApplicationFrame.h>
#include <LUMPublishCommon/platform/KORCommand.h>
#include <LUMPublishCommon/platform/KORDialog.h>

#include "host/frame/components/KORCAfrComponentRegistry.h"
#include "host/frame/viewers/KORCAfrUrlViewerComponent.h"
#include "host/frame/commands/KORFrmCommands.h"
#include "host/frame/window/KORFrmJournal.h"
#include "host/frame/window/KORFrmLayoutWindows.h"
#include "host/frame/KORFrmState.h"
#include "host/frame/viewers/KORScriptedUrlViewer.h"
#include "host/frame/viewers/KORUrlViewerLookup.h"

namespace KORFrmTestControls {
namespace {

KORScriptedUrlViewer* Scripted(const std::string& instanceName) {
  KORCAfrUrlViewerComponent* viewer = KORFindUrlViewer(instanceName);
  // The cast gives null for a backend of another kind and for a viewer that has no backend yet.
  return viewer ? dynamic_cast<KORScriptedUrlViewer*>(viewer->Backend()) : nullptr;
}

bool PostEvent(const std::string& instanceName, const KORUrlViewerBackend::Event& event) {
  KORScriptedUrlViewer* scripted = Scripted(instanceName);
  if (!scripted) return false;
  scripted->Post(event);
  return true;
}

}  // namespace

KORCommand* StartCommand(const std::function<KORCommand*()>& create, KORAfrCommandHeaderArgs* arguments) {
  if (!create) return nullptr;
  // The scope must surround the call to `create`: constructors read the arguments through
  // KORAfrGetArguments, and the previous ones come back when it ends, even by an exception.
  KORFrmCommands::StartScope scope(arguments);
  return create();
}

std::vector<std::string> CancelLiveCommands() {
  std::vector<std::string> names;
  const KORCommand* mainWindow = KORFrmState::Frame()->GetMainWindow();
  // LiveCommands answers a separate vector, so a Cancel that adds or removes live commands does
  // not disturb this iteration.
  for (KORCommand* command : KORFrmCommands::LiveCommands()) {
    if (command == mainWindow) continue;
    // The name is taken before Cancel, which may change or end the command.
    names.push_back(command->GetName().Str());
    command->Cancel(nullptr, nullptr);
  }
  return names;
}

std::vector<std::string> EndLiveCommands() {
  std::vector<std::string> names;
  const KORCommand* mainWindow = KORFrmState::Frame()->GetMainWindow();
  for (KORCommand* command : KORFrmCommands::LiveCommands()) {
    if (command == mainWindow || (command->GetFather() && command->GetFather() != mainWindow)) continue;
    names.push_back(command->GetName().Str());
    command->RequestDelayedDestruction();
  }
  return names;
}

// Only the flag changes; the object behind KORFrmState::Frame() stays, and so does the layout's
// below.
void SetApplicationFramePresent(bool present) { KORFrmState::TheSettings().framePresent = present; }
void SetLayoutPresent(bool present) { KORFrmState::TheSettings().layoutPresent = present; }
void CloseAllWindows() {
  KORFrmState::Layout();  // made with its first window, which this closes too
  KORFrmLayoutWindows::CloseAll();
}
void SetStartWindowAllowed(bool allowed) { KORFrmState::TheSettings().startWindowAllowed = allowed; }
int WindowCount() {
  // The first call opens the first window, so a count taken before any other use of the layout
  // includes it.
  KORFrmState::Layout();
  return KORFrmLayoutWindows::Count();
}
bool IsBusyCursorOn() { return KORFrmState::TheSettings().busyCursor; }

std::vector<std::string> ViewerScripts(const std::string& instanceName) {
  KORScriptedUrlViewer* scripted = Scripted(instanceName);
  return scripted ? scripted->Scripts() : std::vector<std::string>{};
}

std::vector<std::string> ViewerAddresses(const std::string& instanceName) {
  KORScriptedUrlViewer* scripted = Scripted(instanceName);
  return scripted ? scripted->Addresses() : std::vector<std::string>{};
}

bool PostNotification(const std::string& instanceName, const std::string& bytes) {
  return PostEvent(instanceName, {KORUrlViewerBackend::Event::Kind::Notification, bytes, ""});
}

bool PostNavigationError(const std::string& instanceName, const std::string& reason) {
  return PostEvent(instanceName, {KORUrlViewerBackend::Event::Kind::NavigationError, "", reason});
}

bool PostPanelClosed(const std::string& instanceName) {
  return PostEvent(instanceName, {KORUrlViewerBackend::Event::Kind::PanelClosed, "", ""});
}

std::vector<std::string> ControllerResults(const std::string& instanceName) {
  std::vector<std::string> results;
  KORCAfrUrlViewerComponent* viewer = KORFindUrlViewer(instanceName);
  if (!viewer) return results;
  for (HRESULT result : viewer->ControllerResults()) {
    if (result == S_OK) {
      results.emplace_back("S_OK");
    } else if (result == E_FAIL) {
      results.emplace_back("E_FAIL");
    } else {
      char text[16];
      // Eight hexadecimal digits with the prefix need 11 characters with the final null, so 16 are
      // enough. E_INVALIDARG comes out as "0x80070057".
      std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(result));
      results.emplace_back(text);
    }
  }
  return results;
}

void JournalComponentCalls(bool on, bool releases) {
  using Detail = KORFrmJournal::ComponentDetail;
  // `releases` counts only when `on` is true; with `on` false the journal goes back to failures.
  KORFrmJournal::SetComponentDetail(!on ? Detail::Failures : releases ? Detail::CallsAndReleases : Detail::Calls);
}

std::optional<std::string> AutoLoginAtCreation(const std::string& instanceName) {
  const KORCAfrFrameComponent* component = KORCAfrComponentRegistry::Find(instanceName);
  return component ? component->AutoLoginAtCreation() : std::nullopt;
}

void Reset() {
  auto& settings = KORFrmState::TheSettings();
  settings.framePresent = true;
  settings.layoutPresent = true;
  settings.startWindowAllowed = true;
  settings.answerer = nullptr;
  settings.busyCursor = false;
  // Made before the count: a layout made later would open its own "Window1" beside the one opened
  // below.
  KORFrmState::Layout();
  if (KORFrmLayoutWindows::Count() == 0) KORFrmLayoutWindows::Open("Window1");
  // The detail is lowered before the components are removed, so their going is not told call by
  // call. Clear comes last to drop whatever the removal still writes.
  KORFrmJournal::SetComponentDetail(KORFrmJournal::ComponentDetail::Failures);
  RemoveAllComponents();
  KORFrmJournal::Clear();
}

}  // namespace KORFrmTestControls
