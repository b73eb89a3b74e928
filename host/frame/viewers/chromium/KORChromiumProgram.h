#pragma once
#include <string>
#include <vector>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

// Which browser program the Chromium viewer runs. A program named by the caller, else by the
// setting KOR_CHROMIUM, is run whatever the page; otherwise a page nobody sees runs on the
// headless shell (`chromium-headless-shell`: the same engine without the windowing half, which
// starts in about a third of the time and takes far less memory) when it is installed, and every
// other page, or a host without the shell, on `chromium`. Names without a slash are looked up on
// PATH. Answers the executable's path; empty when there is none.
ExportedByKORPlatform std::string KORChromiumProgram(const std::string& configured, bool visible);

// The same, with the headless shell's own binary looked for in `shellBinaries` before PATH: the
// Debian package's command runs the binary without exec, which would leave a shell between the
// host and the browser it signals and waits for.
ExportedByKORPlatform std::string KORChromiumProgram(const std::string& configured, bool visible,
                                                     const std::vector<std::string>& shellBinaries);
inline const std::vector<std::string> kKORChromiumShellBinaries = {"/usr/lib/chromium/chromium-headless-shell"};

// The program's name as the journal shows it: the last component of its path.
ExportedByKORPlatform std::string KORChromiumProgramName(const std::string& executable);

inline constexpr const char* kKORChromiumFullBrowser = "chromium";
inline constexpr const char* kKORChromiumHeadlessShell = "chromium-headless-shell";
