#pragma once
#include "KORPlatformExport.h"

class KORCommand;

// Destroys a sub-command that a state command owns (its login command, say): a running one is
// cancelled first, then the owner's reference is given back. Null is ignored.
ExportedByKORPlatform void KORCommandDeletion(KORCommand* command);
