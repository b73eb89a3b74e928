/*
 * Finds the web viewer inside a registered panel by searching the panel's component tree.
 */
#include "host/frame/viewers/KORUrlViewerLookup.h"

#include "host/frame/components/KORCAfrComponentRegistry.h"
#include "host/frame/viewers/KORCAfrUrlViewerComponent.h"

namespace {

// Searches depth first, the component itself before its children, so a viewer deep in the first
// child wins over the second child. Null gives null.
KORCAfrUrlViewerComponent* FindViewer(KORCAfrFrameComponent* component) {
  if (!component) return nullptr;
  if (auto* viewer = dynamic_cast<KORCAfrUrlViewerComponent*>(component)) return viewer;
  for (const auto& child : component->Children())
    if (auto* viewer = FindViewer(child.get())) return viewer;
  return nullptr;
}

}  // namespace

KORCAfrUrlViewerComponent* KORFindUrlViewer(const std::string& instanceName) {
  return FindViewer(KORCAfrComponentRegistry::Find(instanceName));
}
