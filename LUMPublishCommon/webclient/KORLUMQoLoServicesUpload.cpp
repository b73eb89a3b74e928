// Upload of a local file into a community as a new media item.
#include <string>

#include <LUMPublishCommon/platform/KORHttpClient.h>
#include <LUMPublishCommon/platform/KORSysFiles.h>

#include "LUMPublishCommon/webclient/KORLUMHttpAnswer.h"
#include "LUMPublishCommon/webclient/KORLUMMultipartBody.h"
#include "LUMPublishCommon/webclient/KORLUMQoLoServices.h"
#include "LUMPublishCommon/webclient/KORLUMSessionHeaders.h"
#include "LUMPublishCommon/webclient/KORLUMUploadAnswer.h"

namespace {

constexpr const char* kAddMediaPath = "api/media/addmedia/include_documents/true";
constexpr const char* kBoundary = "-----------------------------143161009426147";

// Reads a "200" answer; without a body it is a failure.
HRESULT ReadUploadAnswer(KORHttpClient& client, KORUnicodeString& mediaId, KORUnicodeString& mediaType,
                         KORUnicodeString& message) {
  std::uint64_t size = 0;
  char* raw = nullptr;
  const bool downloaded = client.Download(&size, &raw) == 0;
  const KORLUMHttpBuffer answer(raw);
  if (!downloaded || !answer || size == 0) return E_FAIL;
  return KORLUMReadUploadAnswer(KORUnicodeString(answer.get()), mediaId, mediaType, message);
}

}  // namespace

HRESULT KORLUMQoLoServices::AddMediaSync(const KORUnicodeString& communityId, const KORUnicodeString& filePath,
                                         const KORUnicodeString& title, const KORUnicodeString& description,
                                         const KORUnicodeString& contentKind, KORUnicodeString& mediaId,
                                         KORUnicodeString& mediaType, KORUnicodeString& message) {
  if (_ServerURL.IsEmpty()) return E_INVALIDARG;
  if (KORFileAccess(filePath.ConvertToChar(), 4) < 0) return E_INVALIDARG;
  if (communityId.IsEmpty()) return E_INVALIDARG;
  if (_Token.IsEmpty() && Login(0) < 0) return E_FAIL;

  const KORUnicodeString boundary(kBoundary);
  KORListValKORUnicodeString names;
  KORListValKORUnicodeString values;
  const auto field = [&](const char* name, const KORUnicodeString& value) {
    names.Append(KORUnicodeString(name));
    values.Append(value);
  };
  field("community_id", communityId);
  field("category_id", "0");
  field("published", "0");
  field("id_media_panel", "1");
  field("title", title);
  field("description", description);
  field("download_original_file", "1");
  field("is_illustration", contentKind.Compare("media") > 0 ? "false" : "true");

  // The body is laid out in its one buffer, and the file's bytes are read into it while the bytes
  // before them are already sent: filling a large buffer takes as long as sending it. A file that
  // fails to read whole, or turns out to hold a delimiter line, ends the transfer before the
  // closing delimiter goes out, so no server takes the cut body for a whole one.
  KORLUMMultipartBody body;
  if (body.Prepare(boundary, filePath, names, values) < 0 || !body.Data()) return E_FAIL;

  KORHttpClient client(nullptr, 1, 1);
  const std::string address = _ServerURL.Utf8() + kAddMediaPath;
  if (client.OpenRequest("POST", address.c_str(), KORHttpClient::FlagKeepConnection, nullptr) != 0) return E_ABORT;
  const KORUnicodeString lines[] = {
      KORLUMSessionTokenLine(_Token),
      KORUnicodeString(kKORLUMNoCacheLine),
      KORUnicodeString(kKORLUMAcceptJsonUtf8Line),
      KORUnicodeString("Content-Type: multipart/form-data; boundary=") + boundary + "\r\n",
  };
  for (const KORUnicodeString& line : lines) client.AddRequestHeaders(line.ConvertToChar(), KORHttpClient::FlagCoalesceWithComma);

  HRESULT answer = E_FAIL;
  if (client.SendRequest(body.Data(), static_cast<std::uint64_t>(body.Length()), body.FileOffset(), body.FileSize(),
                         body) == 0) {
    const KORLUMHeaderAnswer status = KORLUMQueryResponse(client, KORHttpClient::QueryStatusCode, nullptr);
    if (status.Queried && !status.Value.empty() && status.Value == "200")
      answer = ReadUploadAnswer(client, mediaId, mediaType, message);
  }
  client.CloseRequest();
  return answer;
}
