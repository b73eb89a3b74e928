#pragma once
#include <functional>
#include <string>
#include <vector>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

class KORAfrCommandHeaderArgs;
class KORCommand;
class KORUrlViewerBackend;

// The host's testing API of the frame: starting commands as a header would, the presence of the
// application frame and its windows, the answers of notification boxes, the registered
// components and the scripted web viewer. Reset restores every switch.
namespace KORFrmTestControls {

// --- Commands

// Starts a command as a command header does: while `create` runs, KORAfrGetArguments answers
// `arguments` (may be null; the frame holds a reference while the command is built). The command
// keeps its creation reference until it asks for its delayed destruction. Answers the command
// (no reference for the caller), or null when `create` gave none.
ExportedByKORPlatform KORCommand* StartCommand(const std::function<KORCommand*()>& create,
                                               KORAfrCommandHeaderArgs* arguments);
// Identifiers of the commands (dialogs included) alive now, in creation order.
ExportedByKORPlatform std::vector<std::string> LiveCommands();
// Cancels every live command but the frame's main window, as the frame does when another command
// takes over, and answers their identifiers. A state command ends and asks for its delayed
// destruction; what a plain command does is its own Cancel's matter.
ExportedByKORPlatform std::vector<std::string> CancelLiveCommands();

// --- Application frame, layout and windows

// Removes the application frame (KORApplicationFrame::GetFrame answers null) or brings it back.
ExportedByKORPlatform void SetApplicationFramePresent(bool present);
// Removes the layout (KORFrmLayout::GetCurrentLayout answers null) or brings it back.
ExportedByKORPlatform void SetLayoutPresent(bool present);
// Closes every window of the layout.
ExportedByKORPlatform void CloseAllWindows();
// Whether KORAfrCreateorGetStartWindow may create a window (it may by default).
ExportedByKORPlatform void SetStartWindowAllowed(bool allowed);
ExportedByKORPlatform int WindowCount();
ExportedByKORPlatform bool IsBusyCursorOn();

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

// The journal's Component entries tell, in order, the calls made on components (and with
// `releases` their releases, their properties' and controllers'): see
// KORFrmJournal::ComponentDetail. Off again after Reset.
ExportedByKORPlatform void JournalComponentCalls(bool on, bool releases = false);

// --- The scripted web viewer (the viewer kind "scripted")

// The web viewer of the panel registered under `instanceName` is its first descendant that is a
// web viewer. Each answers false or empty when there is no scripted viewer there.
ExportedByKORPlatform std::vector<std::string> ViewerScripts(const std::string& instanceName);
ExportedByKORPlatform std::vector<std::string> ViewerAddresses(const std::string& instanceName);
// The kind of the viewer ("scripted", "chromium"); empty when the panel has none.
ExportedByKORPlatform std::string ViewerKind(const std::string& instanceName);
// The backend showing the panel's page, of any kind (a test reaches a browser's own controls
// through it); null before the first address or when the panel has no web viewer.
ExportedByKORPlatform KORUrlViewerBackend* ViewerBackend(const std::string& instanceName);
// Page events, as a page would cause them. They reach the controller attached to the viewer
// through the event loop at the base level: a "JavaScriptNotification" with the bytes, a
// "NavigationError" with the reason, a "PanelClosed".
ExportedByKORPlatform bool PostNotification(const std::string& instanceName, const std::string& bytes);
ExportedByKORPlatform bool PostNavigationError(const std::string& instanceName, const std::string& reason);
ExportedByKORPlatform bool PostPanelClosed(const std::string& instanceName);
// Results the viewer's controller answered to the events it was given, in order ("S_OK",
// "E_FAIL", or the code in hexadecimal).
ExportedByKORPlatform std::vector<std::string> ControllerResults(const std::string& instanceName);

// Frame present with one window, start window allowed, boxes closed by default, no components,
// journal emptied.
ExportedByKORPlatform void Reset();

}  // namespace KORFrmTestControls
