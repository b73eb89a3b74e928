// The module's reader of the media answers on any body: a result exactly for an object holding
// "result", a refusal for one holding "errorcode" and no "result", each field only when the
// answer holds its member and then with its text (numbers as their decimal text); and the
// upload's use of it: nothing but the message written on failure.
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "HostJsonOracle.h"
#include "LUMPublishCommon/webclient/KORLUMUploadAnswer.h"

using nlohmann::json;

namespace {

const KORUnicodeString kUnset("\xE2\x80\xA2unset");

// The output a member should leave: its text when present (a number's decimal text, empty for
// any other kind), the caller's value when absent.
std::string Expected(const json* member) {
  if (!member) return kUnset.Utf8();
  if (member->is_string()) return member->get<std::string>();
  return member->is_number() ? member->dump() : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The client hands the reader the zero-terminated body as text, as the HTTP client gives it.
  const std::string body(reinterpret_cast<const char*>(data), size);
  const KORUnicodeString answer(body.c_str());

  KORUnicodeString mediaId = kUnset, mediaType = kUnset, message = kUnset;
  const HRESULT read = KORLUMReadUploadAnswer(answer, mediaId, mediaType, message);

  const std::optional<json> root = ParseAsHostReaderShould(answer.Utf8());
  const json* top = root ? &*root : nullptr;
  const json* result = MemberOf(top, "result");
  FuzzCheck(read == (result ? S_OK : E_FAIL), "answer code differs from what the body holds");

  // The one reading both the upload and the edit stand on: its form and its words.
  const KORLUMServerAnswer reading = KORLUMReadServerAnswer(answer);
  const json* errorCode = MemberOf(top, "errorcode");
  using Form = KORLUMServerAnswer::Form;
  FuzzCheck(reading.form == (result ? Form::Result : errorCode ? Form::Refusal : Form::Neither),
            "the answer's form is not what the body holds");
  const json* words = result ? MemberOf(result, "message") : errorCode ? MemberOf(top, "errormsg") : nullptr;
  FuzzCheck(reading.hasMessage == (words != nullptr) && (!words || reading.message.Utf8() == Expected(words)),
            "the server's words are not the answer's");
  FuzzCheck(reading.form != Form::Refusal || reading.code.Utf8() == Expected(errorCode),
            "refusal code is not the answer's");

  if (result) {
    const json* uploaded = MemberOf(result, "mediaUploaded");
    FuzzCheck(mediaId.Utf8() == Expected(MemberOf(uploaded, "id_media")), "media id is not the answer's");
    FuzzCheck(mediaType.Utf8() == Expected(MemberOf(uploaded, "media_type")), "media type is not the answer's");
    FuzzCheck(message.Utf8() == Expected(MemberOf(result, "message")), "message is not the answer's");
    return 0;
  }
  FuzzCheck(mediaId == kUnset && mediaType == kUnset, "a failed upload wrote the media id or type");
  const json* errorMessage = MemberOf(top, "errorcode") ? MemberOf(top, "errormsg") : nullptr;
  FuzzCheck(message.Utf8() == Expected(errorMessage), "error message is not the answer's errormsg");
  return 0;
}
