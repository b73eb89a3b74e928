#pragma once
#include "KORBaseUnknown.h"
#include "KORListPtr.h"

using KORListPtrKORBaseUnknown = KORListPtr<KORBaseUnknown>;
