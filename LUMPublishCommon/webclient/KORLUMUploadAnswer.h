#pragma once
#include <LUMPublishCommon/platform/KORResult.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>

// Reads the body of a "200" answer to "api/media/addmedia". Only an answer holding "result" is a
// success: the media id, media type and message are taken from it where present. One with
// "errorcode" hands its "errormsg" on as the message; anything else (not JSON, neither member)
// is a failure. An output is written only when the answer holds its member.
HRESULT KORLUMReadUploadAnswer(const KORUnicodeString& answer, KORUnicodeString& mediaId,
                               KORUnicodeString& mediaType, KORUnicodeString& message);
