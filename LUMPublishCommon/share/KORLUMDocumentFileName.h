#pragma once
#include <LUMPublishCommon/platform/KORUnicodeString.h>

// The name under which a document's stored file is copied into the temporary directory: the last
// component of the stored name, as the platform splits paths, so the copy and its later deletion
// stay inside that directory. Empty when nothing usable is left (an empty name, "." or "..").
KORUnicodeString KORLUMDocumentFileName(const KORUnicodeString& storedName);
