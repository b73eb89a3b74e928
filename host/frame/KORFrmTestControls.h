#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

#include "host/frame/KORFrmHostControls.h"

class KORAfrCommandHeaderArgs;
class KORCommand;

// The host's testing API of the frame: everything a host application controls
// (KORFrmHostControls, named here too so a test spells one namespace) and the switches only a test
// flips: starting commands as a header would, the presence of the application frame and its
// windows, the scripted web viewer and the page events it fakes. Reset restores every switch.
namespace KORFrmTestControls {

using KORFrmHostControls::Answer;
using KORFrmHostControls::Answerer;
using KORFrmHostControls::Components;
using KORFrmHostControls::DialogView;
using KORFrmHostControls::LiveCommands;
using KORFrmHostControls::OpenDialogCount;
using KORFrmHostControls::RemoveAllComponents;
using KORFrmHostControls::SetDialogAnswerer;
using KORFrmHostControls::ViewerBackend;
using KORFrmHostControls::ViewerKind;

// --- Commands

// Starts a command as a command header does: while `create` runs, KORAfrGetArguments answers
// `arguments` (may be null; the frame holds a reference while the command is built). The command
// keeps its creation reference until it asks for its delayed destruction. Answers the command
// (no reference for the caller), or null when `create` gave none.
ExportedByKORPlatform KORCommand* StartCommand(const std::function<KORCommand*()>& create,
                                               KORAfrCommandHeaderArgs* arguments);
// Cancels every live command but the frame's main window, as the frame does when another command
// takes over, and answers their identifiers. A state command ends and asks for its delayed
// destruction; what a plain command does is its own Cancel's matter.
ExportedByKORPlatform std::vector<std::string> CancelLiveCommands();
// Ends what a faulty test left running, as the frame does when it closes: every live command
// but the main window whose father is none or the main window asks for its delayed destruction
// (commands below them go with them). Answers their identifiers.
ExportedByKORPlatform std::vector<std::string> EndLiveCommands();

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

// --- Components

// The journal's Component entries tell, in order, the calls made on components (and with
// `releases` their releases, their properties' and controllers'): see
// KORFrmJournal::ComponentDetail. Off again after Reset.
ExportedByKORPlatform void JournalComponentCalls(bool on, bool releases = false);
// The value "KORCEF_AUTOLOGIN" had when the frame instantiated the component registered under
// that name (an embedded viewer reads it then); nullopt when it was unset or there is no such
// component.
ExportedByKORPlatform std::optional<std::string> AutoLoginAtCreation(const std::string& instanceName);

// --- The scripted web viewer (the viewer kind "scripted")

// Each answers false or empty when the panel has no scripted viewer.
ExportedByKORPlatform std::vector<std::string> ViewerScripts(const std::string& instanceName);
ExportedByKORPlatform std::vector<std::string> ViewerAddresses(const std::string& instanceName);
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
