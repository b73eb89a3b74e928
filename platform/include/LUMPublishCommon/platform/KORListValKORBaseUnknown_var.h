#pragma once
#include "KORListVal.h"
#include "KORSmartPtr.h"

using KORListValKORBaseUnknown_var = KORListVal<KORBaseUnknown_var>;
