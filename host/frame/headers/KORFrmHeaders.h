#pragma once
#include <string>
#include <vector>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

class KORCommand;
class KORCommandHeader;

// The frame's list of command headers, and what a person's pick of one does.
namespace KORFrmHeaders {

// Starts the header's command as a click on its starter does: nothing for an unavailable or
// hidden header; otherwise the header's module is loaded (once), the command is created through
// the factory entered under the header's command class, with the header's arguments answered by
// KORAfrGetArguments while it is built. A module or factory that cannot be found, or a factory
// that gives no command, is journaled as an error and told in a notice naming the module; it is
// never fatal. Answers the command (the frame holds it until its delayed destruction; no
// reference for the caller) or null.
ExportedByKORPlatform KORCommand* Start(KORCommandHeader* header);

// Identifiers of the headers created, in creation order.
ExportedByKORPlatform std::vector<std::string> Identifiers();
// Testing: empties the list, releasing the headers and their arguments (in a session the list
// lives until the end).
ExportedByKORPlatform void RemoveAll();

// Called by the headers.
bool Enter(KORCommandHeader* header);
KORCommandHeader* Find(const std::string& identifier);

}  // namespace KORFrmHeaders
