/*
 * Gives a host application its hold on the frame by passing calls on to the shared settings, the
 * open boxes, the component registry and the viewer lookup. It keeps no state of its own. The list
 * of open boxes is read and changed under its mutex; the settings are written without a lock.
 */
#include "host/frame/KORFrmHostControls.h"

#include "host/frame/KORFrmState.h"
#include "host/frame/commands/KORFrmCommands.h"
#include "host/frame/components/KORCAfrComponentRegistry.h"
#include "host/frame/viewers/KORCAfrUrlViewerComponent.h"
#include "host/frame/viewers/KORUrlViewerLookup.h"
#include "host/system/KOREventLoop.h"

namespace KORFrmHostControls {

std::vector<std::string> LiveCommands() { return KORFrmCommands::LiveNames(); }

void SetDialogAnswerer(Answerer answerer) { KORFrmState::TheSettings().answerer = std::move(answerer); }

bool Answer(const std::string& button) {
  auto& dialogs = KORFrmState::TheDialogs();
  {
    std::lock_guard lock(dialogs.mutex);
    // An empty answer is the mark of a box that still waits, so an empty button cannot close one.
    if (dialogs.open.empty() || button.empty()) return false;
    dialogs.open.back()->answer = button;
  }
  // Woken after the lock is released, so the woken thread does not find the mutex still held here.
  KOREventLoop::Main().Wake();
  return true;
}

int OpenDialogCount() {
  auto& dialogs = KORFrmState::TheDialogs();
  std::lock_guard lock(dialogs.mutex);
  return static_cast<int>(dialogs.open.size());
}

std::vector<std::string> Components() {
  std::vector<std::string> names;
  for (const auto& [name, component] : KORCAfrComponentRegistry::All()) names.push_back(name);
  return names;
}

void RemoveAllComponents() {
  // Moved out first: a component's going may not find itself half-registered.
  auto components = std::move(KORCAfrComponentRegistry::All());
  // A moved-from container may still hold something; clearing it makes sure the registry is empty
  // before the components go.
  KORCAfrComponentRegistry::All().clear();
  components.clear();
}

std::string ViewerKind(const std::string& instanceName) {
  KORCAfrUrlViewerComponent* viewer = KORFindUrlViewer(instanceName);
  return viewer ? viewer->ViewerKind() : std::string();
}

KORUrlViewerBackend* ViewerBackend(const std::string& instanceName) {
  KORCAfrUrlViewerComponent* viewer = KORFindUrlViewer(instanceName);
  return viewer ? viewer->Backend() : nullptr;
}

}  // namespace KORFrmHostControls
