#pragma once
#include <functional>
#include <string>
#include <vector>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

class KORUrlViewerBackend;

// What a host application controls in the frame: how notification boxes are answered, which
// commands are alive, the registered components and the web viewer that shows a panel. korhost
// stands on this; the tests reach it through KORFrmTestControls, which adds the switches only a
// test flips.
namespace KORFrmHostControls {

// --- Commands

// Identifiers of the commands (dialogs included) alive now, in creation order.
ExportedByKORPlatform std::vector<std::string> LiveCommands();

// --- Notification boxes

struct DialogView {
  std::string name;
  std::string title;
  std::string message;
  unsigned style = 0;
};
// Decides how a box that is being shown is answered: a button name ("OK", "Close") closes it at
// once; an empty text leaves it open until Answer is called. Without an answerer (the default)
// every box closes at once with "Close".
using Answerer = std::function<std::string(const DialogView&)>;
ExportedByKORPlatform void SetDialogAnswerer(Answerer answerer);
// Thread-safe. Closes the innermost box shown now with the button; false when none is open.
ExportedByKORPlatform bool Answer(const std::string& button);
ExportedByKORPlatform int OpenDialogCount();

// --- Components

// Instance names of the registered components, sorted.
ExportedByKORPlatform std::vector<std::string> Components();
// Unregisters every component; they go with their controllers and attached objects when the
// last reference is released.
ExportedByKORPlatform void RemoveAllComponents();

// --- Web viewers

// The web viewer of the panel registered under `instanceName` is its first descendant that is a
// web viewer. The kind of the viewer ("scripted", "chromium"); empty when the panel has none.
ExportedByKORPlatform std::string ViewerKind(const std::string& instanceName);
// The backend showing the panel's page, of any kind (a host reaches a browser's own controls
// through it); null before the first address or when the panel has no web viewer.
ExportedByKORPlatform KORUrlViewerBackend* ViewerBackend(const std::string& instanceName);

}  // namespace KORFrmHostControls
