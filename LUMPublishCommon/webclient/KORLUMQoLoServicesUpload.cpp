// Upload of a local file into a community as a new media item.
#include <string>

#include <LUMPublishCommon/platform/KORHttpClient.h>
#include <LUMPublishCommon/platform/KORSysFiles.h>

#include "LUMPublishCommon/webclient/KORLUMClientTrace.h"
#include "LUMPublishCommon/webclient/KORLUMHttpAnswer.h"
#include "LUMPublishCommon/webclient/KORLUMMultipartBody.h"
#include "LUMPublishCommon/webclient/KORLUMQoLoServices.h"
#include "LUMPublishCommon/webclient/KORLUMSessionHeaders.h"
#include "LUMPublishCommon/webclient/KORLUMUploadAnswer.h"

namespace {

constexpr const char* kAddMediaPath = "api/media/addmedia/include_documents/true";
constexpr const char* kBoundary = "-----------------------------143161009426147";

// What a trace shows of the body: its size, the file and the fields, not the file's bytes.
std::string BodySummary(int length, const KORUnicodeString& filePath, const KORListValKORUnicodeString& names,
                        const KORListValKORUnicodeString& values) {
  KORUnicodeString directory, fileName;
  KORSplitPath(filePath, directory, fileName);
  std::string summary = "multipart/form-data of " + std::to_string(length) + " bytes: file \"" + fileName.Utf8() + "\"";
  for (int i = 1; i <= names.Size(); ++i) summary += ", " + names[i].Utf8() + "=" + values[i].Utf8();
  return summary;
}

}  // namespace

HRESULT KORLUMQoLoServices::AddMediaSync(const KORUnicodeString& communityId, const KORUnicodeString& filePath,
                                         const KORUnicodeString& title, const KORUnicodeString& description,
                                         const KORUnicodeString& contentKind, KORUnicodeString& mediaId,
                                         KORUnicodeString& mediaType, KORUnicodeString& message) {
  BeginCall();
  if (_ServerURL.IsEmpty()) return Failed(E_INVALIDARG, kKORLUMNoServerText);
  if (KORFileAccess(filePath.ConvertToChar(), 4) < 0)
    return Failed(E_INVALIDARG, "the file " + filePath.Utf8() + " cannot be read (missing, not a plain file, or not "
                                "readable by this user)");
  if (communityId.IsEmpty()) return Failed(E_INVALIDARG, "no community id: the upload needs the community to post in");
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
  if (body.Prepare(boundary, filePath, names, values) < 0) return Failed(E_FAIL, "nothing was sent: " + body.Why());
  if (!body.Data())
    return Failed(E_FAIL, "nothing was sent: no memory for a request body of " + std::to_string(body.Length()) +
                              " bytes");

  KORHttpClient client(nullptr, 1, 1);
  const std::string address = _ServerURL.Utf8() + kAddMediaPath;
  if (client.OpenRequest("POST", address.c_str(), KORHttpClient::FlagKeepConnection, nullptr) != 0)
    return Failed(E_ABORT, "the request to " + address + " could not be prepared");
  const KORUnicodeString lines[] = {
      KORLUMSessionTokenLine(_Token),
      KORUnicodeString(kKORLUMNoCacheLine),
      KORUnicodeString(kKORLUMAcceptJsonUtf8Line),
      KORUnicodeString("Content-Type: multipart/form-data; boundary=") + boundary + "\r\n",
  };
  KORLUMTraceRequest("POST", address);
  for (const KORUnicodeString& line : lines) {
    KORLUMTraceHeaderLine(line.Utf8());
    client.AddRequestHeaders(line.ConvertToChar(), KORHttpClient::FlagCoalesceWithComma);
  }
  if (KORLUMTraceOn()) KORLUMTraceBody(BodySummary(body.Length(), filePath, names, values));

  HRESULT answer = E_FAIL;
  if (client.SendRequest(body.Data(), static_cast<std::uint64_t>(body.Length()), body.FileOffset(), body.FileSize(),
                         body) != 0) {
    KORLUMTraceNoAnswer(address);
    // The file's bytes are read while the request goes out: a file that failed them ended it.
    Failed(E_FAIL, body.Why().empty() ? KORLUMNoAnswerText(address)
                                      : "the upload to " + address + " was stopped: " + body.Why());
  } else if (const KORLUMHeaderAnswer status = KORLUMQueryResponse(client, KORHttpClient::QueryStatusCode, nullptr);
             !status.Queried || status.Value != "200") {
    KORLUMTraceStatus(client);
    Failed(E_FAIL, address + " answered " + KORLUMStatusText(client) + ", not 200: no media item was confirmed");
  } else {
    std::uint64_t size = 0;
    char* rawAnswer = nullptr;
    const bool downloaded = client.Download(&size, &rawAnswer) == 0;
    const KORLUMHttpBuffer text(rawAnswer);
    KORLUMTraceAnswer(client, downloaded && text ? std::string_view(text.get(), size) : std::string_view());
    if (!downloaded || !text || size == 0) {
      Failed(E_FAIL, address + " answered 200 without a body: no media item was confirmed");
    } else {
      // Read once: an answer may be large, and the interactive thread waits for it.
      const KORLUMServerAnswer read = KORLUMReadServerAnswer(KORUnicodeString(text.get()));
      if (read.hasMediaId) mediaId = read.mediaId;
      if (read.hasMediaType) mediaType = read.mediaType;
      if (read.hasMessage) message = _ServerMessage = read.message;
      if (read.form == KORLUMServerAnswer::Form::Result)
        answer = S_OK;
      else if (read.form == KORLUMServerAnswer::Form::Refusal)
        Failed(E_FAIL, "the community server refused the upload" +
                           (read.hasMessage ? ": " + read.message.Utf8()
                                            : " (error code " + read.code.Utf8() + ", no message)"));
      else
        Failed(E_FAIL, "the answer of " + address + " held no result: no media item was confirmed");
    }
  }
  client.CloseRequest();
  return answer;
}
