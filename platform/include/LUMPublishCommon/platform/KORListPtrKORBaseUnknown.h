#pragma once
#include "KORBaseUnknown.h"
#include "KORListPtr.h"

/// @file
/// The list of object pointers.

/// A list of object pointers, 1-based; who owns each reference is the rule of its user.
using KORListPtrKORBaseUnknown = KORListPtr<KORBaseUnknown>;
