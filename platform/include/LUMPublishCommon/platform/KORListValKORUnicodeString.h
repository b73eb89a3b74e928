#pragma once
#include "KORListVal.h"
#include "KORUnicodeString.h"

using KORListValKORUnicodeString = KORListVal<KORUnicodeString>;
