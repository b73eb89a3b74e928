#include "LUMPublishCommon/webclient/KORLUMUploadAnswer.h"

#include <LUMPublishCommon/platform/KOROmxAny.h>
#include <LUMPublishCommon/platform/KOROmxJson.h>
#include <LUMPublishCommon/platform/KOROmxKeyString.h>
#include <LUMPublishCommon/platform/KOROmxUTF8String.h>

namespace {

// Copies the text of a member into `out` when the object holds it. A number stands for its
// decimal text: a server that sends the media id as a number has still created the item.
bool TakeMember(const KOROmxAny& object, const char* key, KORUnicodeString& out) {
  KOROmxAny value;
  if (object.MapGetValue(key, value) < 0) return false;
  const int kind = value.GetKind();
  out = kind == KOROmxAny::KindInteger || kind == KOROmxAny::KindReal ? value.GetNumberText() : value.GetString();
  return true;
}

}  // namespace

KORLUMServerAnswer KORLUMReadServerAnswer(const KORUnicodeString& answer) {
  KORLUMServerAnswer read;
  KOROmxAny root;
  root.MakeEmptyMap();
  KOROmxJson().parse(KOROmxUTF8String(answer), root);  // a text that does not parse leaves the empty map
  KOROmxAny result;
  if (root.MapGetValue("result", result) >= 0) {
    read.form = KORLUMServerAnswer::Form::Result;
    KOROmxAny uploaded;
    if (result.MapGetValue("mediaUploaded", uploaded) >= 0) {
      read.hasMediaId = TakeMember(uploaded, "id_media", read.mediaId);
      read.hasMediaType = TakeMember(uploaded, "media_type", read.mediaType);
    }
    read.hasMessage = TakeMember(result, "message", read.message);
  } else if (TakeMember(root, "errorcode", read.code)) {
    read.form = KORLUMServerAnswer::Form::Refusal;
    read.hasMessage = TakeMember(root, "errormsg", read.message);
  }
  return read;
}

HRESULT KORLUMReadUploadAnswer(const KORUnicodeString& answer, KORUnicodeString& mediaId,
                               KORUnicodeString& mediaType, KORUnicodeString& message) {
  const KORLUMServerAnswer read = KORLUMReadServerAnswer(answer);
  if (read.hasMediaId) mediaId = read.mediaId;
  if (read.hasMediaType) mediaType = read.mediaType;
  if (read.hasMessage) message = read.message;
  return read.form == KORLUMServerAnswer::Form::Result ? S_OK : E_FAIL;
}
