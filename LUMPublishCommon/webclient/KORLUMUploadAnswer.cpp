#include "LUMPublishCommon/webclient/KORLUMUploadAnswer.h"

#include <LUMPublishCommon/platform/KOROmxAny.h>
#include <LUMPublishCommon/platform/KOROmxJson.h>
#include <LUMPublishCommon/platform/KOROmxKeyString.h>
#include <LUMPublishCommon/platform/KOROmxUTF8String.h>

namespace {

// Copies the text of a member into `out` when the object holds it. A number stands for its
// decimal text: a server that sends the media id as a number has still created the item.
void TakeMember(const KOROmxAny& object, const char* key, KORUnicodeString& out) {
  KOROmxAny value;
  if (object.MapGetValue(key, value) < 0) return;
  const int kind = value.GetKind();
  out = kind == KOROmxAny::KindInteger || kind == KOROmxAny::KindReal ? value.GetNumberText() : value.GetString();
}

}  // namespace

HRESULT KORLUMReadUploadAnswer(const KORUnicodeString& answer, KORUnicodeString& mediaId,
                               KORUnicodeString& mediaType, KORUnicodeString& message) {
  KOROmxAny root;
  root.MakeEmptyMap();
  KOROmxJson().parse(KOROmxUTF8String(answer), root);  // a text that does not parse leaves the empty map
  KOROmxAny result;
  if (root.MapGetValue("result", result) >= 0) {
    KOROmxAny uploaded;
    if (result.MapGetValue("mediaUploaded", uploaded) >= 0) {
      TakeMember(uploaded, "id_media", mediaId);
      TakeMember(uploaded, "media_type", mediaType);
    }
    TakeMember(result, "message", message);
    return S_OK;
  }
  KOROmxAny errorCode;
  if (root.MapGetValue("errorcode", errorCode) >= 0) TakeMember(root, "errormsg", message);
  return E_FAIL;
}
