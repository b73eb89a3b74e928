// Edit and publication of an existing media item.
#include <string>

#include <LUMPublishCommon/platform/KORHttpClient.h>

#include "LUMPublishCommon/webclient/KORLUMFormEncoding.h"
#include "LUMPublishCommon/webclient/KORLUMHttpAnswer.h"
#include "LUMPublishCommon/webclient/KORLUMQoLoServices.h"
#include "LUMPublishCommon/webclient/KORLUMSessionHeaders.h"

namespace {

constexpr const char* kEditMediaPath = "api/media/editmedia";

}  // namespace

HRESULT KORLUMQoLoServices::EditMediaSync(const KORUnicodeString& communityId, const KORUnicodeString& mediaId,
                                          const KORUnicodeString& mediaType, const KORUnicodeString& title,
                                          const KORUnicodeString& description, unsigned char, unsigned char) {
  if (_ServerURL.IsEmpty() || communityId.IsEmpty() || mediaId.IsEmpty()) return E_INVALIDARG;
  // A token already held is used as it is; the login runs only when there is none, and without the
  // interactive panel.
  if (_Token.IsEmpty() && Login(0) < 0) return E_FAIL;

  // A null value marks the field sent as the constant "1".
  const std::pair<const char*, const KORUnicodeString*> fields[] = {
      {"community_id", &communityId}, {"published", nullptr},  {"id_media", &mediaId},
      {"media_type", &mediaType},     {"title", &title},       {"description", &description},
  };
  std::string body;
  // Community 7 and item 42 give "community_id=7&published=1&id_media=42&media_type=..."; an empty
  // title is still sent, as "title=".
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    body += KORLUMFormUrlEncode(name);
    body += '=';
    body += value ? KORLUMFormUrlEncode(value->Utf8()) : std::string("1");
  }
  body += "\r\n";

  KORHttpClient client(nullptr, 1, 1);
  const std::string address = _ServerURL.Utf8() + kEditMediaPath;
  // The request must be open before header lines are added to it. E_ABORT tells the caller that it
  // never opened, while a failed send or a refused edit gives E_FAIL.
  if (client.OpenRequest("POST", address.c_str(), KORHttpClient::FlagKeepConnection, nullptr) != 0) return E_ABORT;
  const KORUnicodeString lines[] = {
      KORLUMSessionTokenLine(_Token),
      KORUnicodeString(kKORLUMNoCacheLine),
      KORUnicodeString(kKORLUMAcceptJsonUtf8Line),
      KORUnicodeString("Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\n"),
  };
  for (const KORUnicodeString& line : lines) client.AddRequestHeaders(line.ConvertToChar(), KORHttpClient::FlagCoalesceWithComma);

  // Judged by the status alone: "200" is a success whatever the body says.
  HRESULT answer = E_FAIL;
  if (client.SendRequest(body.data(), body.size()) == 0) {
    const KORLUMHeaderAnswer status = KORLUMQueryResponse(client, KORHttpClient::QueryStatusCode, nullptr);
    // Stricter than KORLUMLastStatusIsSuccess: a 201 or 204 answers E_FAIL here.
    if (status.Queried && status.Value == "200") {
      std::uint64_t size = 0;
      char* raw = nullptr;
      // The body is fetched and dropped, and the wrapper frees it at the end of this block. The
      // outcome of the download does not change the answer.
      client.Download(&size, &raw);
      const KORLUMHttpBuffer dropped(raw);
      answer = S_OK;
    }
  }
  // Reached after a failed send and after any status, so an opened request is closed on each of
  // these paths.
  client.CloseRequest();
  return answer;
}
