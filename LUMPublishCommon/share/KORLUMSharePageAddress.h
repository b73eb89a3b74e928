#pragma once
#include <LUMPublishCommon/platform/KORUnicodeString.h>

// The share page of a community server: the address, one "/" and "?page=sharefromkoradev". An
// empty address stays empty.
KORUnicodeString KORLUMSharePageAddress(const KORUnicodeString& serverAddress);
