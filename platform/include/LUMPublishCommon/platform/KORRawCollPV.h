#pragma once
#include "KORListPtr.h"

/// @file
/// The host's list of untyped pointers.

/// The host's 1-based list of untyped pointers; it owns nothing, its user says what the pointers
/// are and who frees them.
using KORRawCollPV = KORListPtr<void>;
