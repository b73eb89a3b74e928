#pragma once
#include <LUMPublishCommon/platform/KORResult.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>

// Reads the body of a "200" answer to "api/media/addmedia". Only an answer holding "result" is a
// success: the media id, media type and message are taken from it where present. One with
// "errorcode" hands its "errormsg" on as the message; anything else (not JSON, neither member)
// is a failure. An output is written only when the answer holds its member.
HRESULT KORLUMReadUploadAnswer(const KORUnicodeString& answer, KORUnicodeString& mediaId,
                               KORUnicodeString& mediaType, KORUnicodeString& message);

// Whether a "200" answer of the media services is the server's refusal: a JSON object holding
// "errorcode" and no "result". `message` then becomes its "errormsg" when present and `code` the
// text of its "errorcode"; neither is written otherwise.
bool KORLUMReadRefusal(const KORUnicodeString& answer, KORUnicodeString& code, KORUnicodeString& message);

// The "message" of a successful answer ("result" holding "message"); false, `message` unchanged,
// when the answer holds none.
bool KORLUMReadResultMessage(const KORUnicodeString& answer, KORUnicodeString& message);
