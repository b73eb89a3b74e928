#pragma once
#include "KORFrmWindow.h"
#include "KORListPtr.h"

/// @file
/// The list of the frame's windows.

/// A list of the frame's windows, 1-based, without references.
using KORListPtrKORFrmWindow = KORListPtr<KORFrmWindow>;
