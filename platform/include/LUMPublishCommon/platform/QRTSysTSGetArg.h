#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"

/// @file
/// Arguments of the host session.

class KORUnicodeString;

/// @brief A named argument of the host session, set by the host application when it starts (such as
///   "Cas", a CAS session value).
/// @param name the argument's name.
/// @param[in,out] index 0.
/// @param[in,out] flags 0.
/// @param[out] value the argument's text; unchanged when there is none.
/// @retval S_OK the argument exists.
/// @retval E_FAIL it does not.
ExportedByKORPlatform HRESULT QRTSysTSGetArg(const char* name, int& index, int& flags, KORUnicodeString& value);
