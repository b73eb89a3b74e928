#pragma once
#include "KORPlatformExport.h"

class KORAfrCommandHeaderArgs;

// Inside a command that a header started (its constructor and anything it calls), the arguments
// of that header; null anywhere else. No reference for the caller: the list lives at least until
// the command's constructor returns.
ExportedByKORPlatform KORAfrCommandHeaderArgs* KORAfrGetArguments();
