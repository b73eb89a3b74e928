#pragma once
#include <LUMPublishCommon/platform/KORUnicodeString.h>

// The page's completion call, uploadDone("<media id>","<community id>","<content type>");. The
// values come from the server and the page, so each is written as a JavaScript string literal
// that no character of it can end: quotes, backslashes, line breaks (U+2028 and U+2029 too),
// control characters and "</" are escaped. Plain identifiers stay as they are.
KORUnicodeString KORLUMUploadDoneScript(const KORUnicodeString& mediaId, const KORUnicodeString& communityId,
                                        const KORUnicodeString& contentType);

// The body of a double-quoted JavaScript string literal holding exactly `value`.
KORUnicodeString KORLUMJavaScriptStringBody(const KORUnicodeString& value);
