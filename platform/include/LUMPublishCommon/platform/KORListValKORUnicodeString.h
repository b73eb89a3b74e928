#pragma once
#include "KORListVal.h"
#include "KORUnicodeString.h"

/// @file
/// The list of texts.

/// A list of texts (copies), 1-based.
using KORListValKORUnicodeString = KORListVal<KORUnicodeString>;
