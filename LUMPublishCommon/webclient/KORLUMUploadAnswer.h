#pragma once
#include <LUMPublishCommon/platform/KORResult.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>

// What a "200" answer of the media services holds, read once. A JSON object with "result" is a
// success: its "mediaUploaded" may give the media id and type, its "message" the server's words.
// One with "errorcode" and no "result" is the server's refusal, its "errormsg" the words. Anything
// else (not JSON, neither member) is of neither form. A field is kept only when the answer holds
// its member; numbers stand for their decimal text.
struct KORLUMServerAnswer {
  enum class Form { Result, Refusal, Neither };
  Form form = Form::Neither;
  bool hasMediaId = false;
  bool hasMediaType = false;
  bool hasMessage = false;
  KORUnicodeString mediaId;
  KORUnicodeString mediaType;
  KORUnicodeString message;  // "message" of a result, "errormsg" of a refusal
  KORUnicodeString code;     // "errorcode" of a refusal
};
KORLUMServerAnswer KORLUMReadServerAnswer(const KORUnicodeString& answer);

// The upload's reading of it: S_OK for a result, E_FAIL otherwise; each output is written only
// when the answer holds its member (a refusal writes only the message).
HRESULT KORLUMReadUploadAnswer(const KORUnicodeString& answer, KORUnicodeString& mediaId,
                               KORUnicodeString& mediaType, KORUnicodeString& message);
