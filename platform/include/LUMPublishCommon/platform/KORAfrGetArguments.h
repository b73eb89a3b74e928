#pragma once
#include "KORPlatformExport.h"

/// @file
/// The arguments of the header that started a command.

class KORAfrCommandHeaderArgs;

/// @brief Inside a command that a header started (its constructor and anything it calls), the
///   arguments of that header.
/// @return the list, without a reference for the caller (it lives at least until the command's
///   constructor returns); null anywhere else.
ExportedByKORPlatform KORAfrCommandHeaderArgs* KORAfrGetArguments();
