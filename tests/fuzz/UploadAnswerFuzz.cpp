// The module's readers of the media answers on any body. The upload's: success exactly for an
// object holding "result", each output written only when the answer holds its member and then
// with its text (numbers as their decimal text), nothing but the message written on failure.
// The refusal's: exactly an object holding "errorcode" and no "result", with its code and
// "errormsg".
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

  KORUnicodeString code = kUnset, refusal = kUnset, resultMessage = kUnset;
  const bool refused = KORLUMReadRefusal(answer, code, refusal);
  const json* errorCode = MemberOf(top, "errorcode");
  FuzzCheck(refused == (!result && errorCode), "refusal read where the body holds none, or missed");
  FuzzCheck(code.Utf8() == Expected(refused ? errorCode : nullptr), "refusal code is not the answer's");
  FuzzCheck(refusal.Utf8() == Expected(refused ? MemberOf(top, "errormsg") : nullptr),
            "refusal message is not the answer's errormsg");
  const json* successMessage = MemberOf(result, "message");
  FuzzCheck(KORLUMReadResultMessage(answer, resultMessage) == (successMessage != nullptr) &&
                resultMessage.Utf8() == Expected(successMessage),
            "result message is not the answer's");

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
