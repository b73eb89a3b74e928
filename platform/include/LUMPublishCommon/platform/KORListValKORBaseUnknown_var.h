#pragma once
#include "KORListVal.h"
#include "KORSmartPtr.h"

/// @file
/// The list of counted objects.

/// A list of counted objects, 1-based; each element holds one reference of its own, released when
/// it is removed or the list goes.
using KORListValKORBaseUnknown_var = KORListVal<KORBaseUnknown_var>;
