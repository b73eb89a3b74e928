#pragma once
#include <string>
#include <string_view>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

// Text bound for a terminal or a log that may have come from a server, a page or a file: a
// control character there could colour the screen, set the window title or forge a line. The
// text with each control character (C0, DEL, C1) and each byte that is no UTF-8 shown as a
// visible escape ("\x1b", "\u009b"), so that it prints as one inert line.
ExportedByKORPlatform std::string KORPrintable(std::string_view text);
