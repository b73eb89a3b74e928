#pragma once
#include "KORPlatformExport.h"

/// @file
/// Destroying owned sub-commands.

class KORCommand;

/// @brief Destroys a sub-command that a state command owns (its login command, say): a running one
///   is cancelled first, then the owner's reference is given back.
/// @param command the sub-command; null is ignored.
ExportedByKORPlatform void KORCommandDeletion(KORCommand* command);
