#pragma once
#include <string>

class KORCAfrUrlViewerComponent;

// The web viewer of the panel registered under `instanceName`: its first descendant that is a
// web viewer; null when there is no such panel or it holds none.
KORCAfrUrlViewerComponent* KORFindUrlViewer(const std::string& instanceName);
