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

// The answer's root; a text that does not parse leaves an empty map.
KOROmxAny RootOf(const KORUnicodeString& answer) {
  KOROmxAny root;
  root.MakeEmptyMap();
  KOROmxJson().parse(KOROmxUTF8String(answer), root);
  return root;
}

}  // namespace

HRESULT KORLUMReadUploadAnswer(const KORUnicodeString& answer, KORUnicodeString& mediaId,
                               KORUnicodeString& mediaType, KORUnicodeString& message) {
  const KOROmxAny root = RootOf(answer);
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

bool KORLUMReadRefusal(const KORUnicodeString& answer, KORUnicodeString& code, KORUnicodeString& message) {
  const KOROmxAny root = RootOf(answer);
  KOROmxAny ignored;
  if (root.MapGetValue("result", ignored) >= 0 || !TakeMember(root, "errorcode", code)) return false;
  TakeMember(root, "errormsg", message);
  return true;
}

bool KORLUMReadResultMessage(const KORUnicodeString& answer, KORUnicodeString& message) {
  const KOROmxAny root = RootOf(answer);
  KOROmxAny result;
  return root.MapGetValue("result", result) >= 0 && TakeMember(result, "message", message);
}
