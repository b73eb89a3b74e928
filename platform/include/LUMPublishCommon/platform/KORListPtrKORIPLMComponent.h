#pragma once
#include "KORIPLMComponent.h"
#include "KORListPtr.h"

/// @file
/// The list of product components.

/// A list of product components, 1-based. Each element the module puts in such a list carries
/// one reference; KORReleaseAll gives them back.
using KORListPtrKORIPLMComponent = KORListPtr<KORIPLMComponent>;
