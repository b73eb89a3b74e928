#pragma once
#include "KORListPtr.h"

// The host's 1-based list of untyped pointers; it owns nothing.
using KORRawCollPV = KORListPtr<void>;
