#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"

class KORUnicodeString;

// A named argument of the host session (set by the host application when it starts). Answers
// S_OK with the text in `value` when the argument exists, E_FAIL otherwise.
ExportedByKORPlatform HRESULT QRTSysTSGetArg(const char* name, int& index, int& flags, KORUnicodeString& value);
