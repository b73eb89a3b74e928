// Edit and publication of an existing media item.
#include <string>

#include <LUMPublishCommon/platform/KORHttpClient.h>

#include "LUMPublishCommon/webclient/KORLUMClientTrace.h"
#include "LUMPublishCommon/webclient/KORLUMFormEncoding.h"
#include "LUMPublishCommon/webclient/KORLUMHttpAnswer.h"
#include "LUMPublishCommon/webclient/KORLUMQoLoServices.h"
#include "LUMPublishCommon/webclient/KORLUMSessionHeaders.h"
#include "LUMPublishCommon/webclient/KORLUMUploadAnswer.h"

namespace {

// No leading slash: the constructors end a non-empty server address with one, so address and path
// are joined as they stand.
constexpr const char* kEditMediaPath = "api/media/editmedia";

}  // namespace

// Checks the arguments before anything is sent, signs in when no token is held, builds the whole
// body in memory and sends it in one request. Once the request is open there is no early return:
// `answer` carries the outcome down to CloseRequest(), and a new branch should keep to that.
HRESULT KORLUMQoLoServices::EditMediaSync(const KORUnicodeString& communityId, const KORUnicodeString& mediaId,
                                          const KORUnicodeString& mediaType, const KORUnicodeString& title,
                                          const KORUnicodeString& description, unsigned char, unsigned char) {
  BeginCall();
  if (_ServerURL.IsEmpty()) return Failed(E_INVALIDARG, kKORLUMNoServerText);
  if (communityId.IsEmpty()) return Failed(E_INVALIDARG, "no community id: the edit needs the item's community");
  if (mediaId.IsEmpty()) return Failed(E_INVALIDARG, "no media id: the edit needs the item to change");
  // Returned without Failed(), so GetLastFailure() keeps whatever Login left there. A different
  // failure code from Login also becomes E_FAIL here.
  if (_Token.IsEmpty() && Login(0) < 0) return E_FAIL;

  // A null value stands for the constant "1". With community "1001", media "42", type "picture",
  // title "A" and an empty description the loop gives
  // community_id=1001&published=1&id_media=42&media_type=picture&title=A&description= so an empty
  // field is still sent, with nothing after its equals sign.
  const std::pair<const char*, const KORUnicodeString*> fields[] = {
      {"community_id", &communityId}, {"published", nullptr},  {"id_media", &mediaId},
      {"media_type", &mediaType},     {"title", &title},       {"description", &description},
  };
  std::string body;
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    body += KORLUMFormUrlEncode(name);
    body += '=';
    body += value ? KORLUMFormUrlEncode(value->Utf8()) : std::string("1");
  }
  body += "\r\n";

  KORHttpClient client(nullptr, 1, 1);
  const std::string address = _ServerURL.Utf8() + kEditMediaPath;
  if (client.OpenRequest("POST", address.c_str(), KORHttpClient::FlagKeepConnection, nullptr) != 0)
    return Failed(E_ABORT, "the request to " + address + " could not be prepared");
  const KORUnicodeString lines[] = {
      KORLUMSessionTokenLine(_Token),
      KORUnicodeString(kKORLUMNoCacheLine),
      KORUnicodeString(kKORLUMAcceptJsonUtf8Line),
      KORUnicodeString("Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\n"),
  };
  KORLUMTraceRequest("POST", address);
  for (const KORUnicodeString& line : lines) {
    KORLUMTraceHeaderLine(line.Utf8());
    client.AddRequestHeaders(line.ConvertToChar(), KORHttpClient::FlagCoalesceWithComma);
  }
  KORLUMTraceBody(std::string_view(body).substr(0, body.size() - 2));  // without its CR LF

  // A "200" is a success unless its body is the server's refusal, which the server sends with
  // that status too (an unknown community, for one) while it changes nothing.
  HRESULT answer = E_FAIL;
  if (client.SendRequest(body.data(), body.size()) != 0) {
    KORLUMTraceNoAnswer(address);
    // Called only to record the sentence; its return value can be dropped because `answer` is
    // still E_FAIL. The status branch below does the same.
    Failed(E_FAIL, KORLUMNoAnswerText(address));
  } else if (const KORLUMHeaderAnswer status = KORLUMQueryResponse(client, KORHttpClient::QueryStatusCode, nullptr);
             !status.Queried || status.Value != "200") {
    KORLUMTraceStatus(client);
    Failed(E_FAIL, address + " answered " + KORLUMStatusText(client) + ", not 200: media " + mediaId.Utf8() +
                       " is unchanged");
  } else {
    answer = S_OK;
    std::uint64_t size = 0;
    char* raw = nullptr;
    const bool downloaded = client.Download(&size, &raw) == 0;
    const KORLUMHttpBuffer received(raw);
    KORLUMTraceAnswer(client, downloaded && received ? std::string_view(received.get(), size) : std::string_view());
    // The status has already decided for success, so a body that is empty or could not be
    // downloaded leaves S_OK. Only a body read as a refusal turns the answer back into a failure.
    if (downloaded && received && size > 0) {
      const KORLUMServerAnswer read = KORLUMReadServerAnswer(KORUnicodeString(received.get()));
      // Stored before the refusal test, so GetServerMessage() has the server's words after a
      // success and a refusal alike.
      if (read.hasMessage) _ServerMessage = read.message;
      if (read.form == KORLUMServerAnswer::Form::Refusal)
        answer = Failed(E_FAIL, "the community server refused the edit of media " + mediaId.Utf8() +
                                    (read.hasMessage ? ": " + read.message.Utf8()
                                                     : " (error code " + read.code.Utf8() + ", no message)"));
    }
  }
  client.CloseRequest();
  return answer;
}
