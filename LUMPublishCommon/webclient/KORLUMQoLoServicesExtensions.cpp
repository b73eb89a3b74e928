// Supported file extensions and size limits per media type: the synchronous fetch, the
// background fetch of the shared instance and its completion notice.
#include <cstring>
#include <new>
#include <string>

#include <LUMPublishCommon/platform/KORAsyncHttpArgs.h>
#include <LUMPublishCommon/platform/KORAsyncTaskContext.h>
#include <LUMPublishCommon/platform/KORAsyncTasksFactory.h>
#include <LUMPublishCommon/platform/KORAsyncTasksServices.h>
#include <LUMPublishCommon/platform/KORHttpClient.h>
#include <LUMPublishCommon/platform/KOROmxBaseArray.h>
#include <LUMPublishCommon/platform/KORSysMultiBuffer.h>
#include <LUMPublishCommon/platform/KORSysTSUnicodeString.h>

#include "LUMPublishCommon/webclient/KORILUMQoLoServicesCB.h"
#include "LUMPublishCommon/webclient/KORLUMClientTrace.h"
#include "LUMPublishCommon/webclient/KORLUMHttpAnswer.h"
#include "LUMPublishCommon/webclient/KORLUMMediaTypeEntry.h"
#include "LUMPublishCommon/webclient/KORLUMQoLoServices.h"
#include "LUMPublishCommon/webclient/KORLUMSessionHeaders.h"

namespace {

constexpr const char* kExtensionsPath = "api/media/getsupportedfileextensionspertype";

// The request header lines of both fetches, in their order.
KOROmxBaseArray ExtensionRequestLines(const KORUnicodeString& token) {
  KOROmxBaseArray lines;
  lines.Append(KORLUMSessionTokenLine(token));
  lines.Append(KORUnicodeString(kKORLUMNoCacheLine));
  lines.Append(KORUnicodeString(kKORLUMAcceptJsonLine));
  return lines;
}

// The bytes of an asynchronous answer body as zero-terminated text; the body is disposed of.
bool TakeBodyText(KORSysMultiBuffer* body, KORUnicodeString& text) {
  const std::uint64_t size = body->GetTotalSize();
  // One byte more than the body, zeroed below, so that the text built from the buffer ends even
  // when the body has no zero byte of its own. A body of 10 bytes gets a buffer of 11.
  char* bytes = new (std::nothrow) char[size + 1];
  bool ok = false;
  if (bytes) {
    std::memset(bytes, 0, size + 1);
    ok = body->CopyTo(0, bytes, size) >= 0;
    if (ok) text = KORUnicodeString(bytes);
    delete[] bytes;
  }
  // Reached on each path, also when no buffer was obtained or the copy failed, so the caller must
  // not touch `body` after this call.
  delete body;
  return ok;
}

}  // namespace

// Answers from the cache when it holds anything, refuses while a background fetch is in flight,
// and otherwise fetches the list itself and fills the cache on the way. The outputs are written
// only where an entry matches, so they keep the caller's values on S_FALSE and on failure.
HRESULT KORLUMQoLoServices::GetInfoFromExtension(const KORUnicodeString& extension, KORUnicodeString& mediaType,
                                                 int& maxSize) {
  BeginCall();
  if (_MediaTypes.Size() != 0) {
    // These collections count from 1 to Size(), and Locate answers 0 for an extension that is not
    // in the list.
    for (int i = 1; i <= _MediaTypes.Size(); ++i) {
      const auto* entry = static_cast<const MediaTypeEntry*>(_MediaTypes[i]);
      if (entry->Extensions.Locate(extension, 1) != 0) {
        mediaType = entry->TypeName;
        maxSize = entry->MaxSize;
        return S_OK;
      }
    }
    // A filled cache is final for this call: an extension it lacks is answered without a new
    // request.
    return S_FALSE;
  }
  // Fetching here as well would append the same media types to the cache a second time once the
  // background answer arrives.
  if (!_PendingTaskId.IsNull())
    return Failed(E_FAIL, "the list of supported extensions is being fetched in the background; ask again once it "
                          "has arrived");
  if (_ServerURL.IsEmpty()) return Failed(E_INVALIDARG, kKORLUMNoServerText);
  if (_Token.IsEmpty() && Login(0) < 0) return E_FAIL;

  KORHttpClient client(nullptr, 1, 1);
  const std::string address = _ServerURL.Utf8() + kExtensionsPath;
  KORLUMTraceRequest("GET", address);
  const KOROmxBaseArray lines = ExtensionRequestLines(_Token);
  for (int i = 1; i <= lines.Size(); ++i) {
    KORLUMTraceHeaderLine(lines.Get(i).Utf8());
    if (client.AddRequestHeaders(lines.Get(i).ConvertToChar(), KORHttpClient::FlagCoalesceWithComma) != 0)
      return Failed(E_FAIL, "the request for the list of supported extensions could not be prepared");
  }
  char* raw = nullptr;
  int length = 0;
  int extra = 0;
  const int failed = client.Get(address.c_str(), 1, &raw, &length, &extra);
  // Takes `raw` before `failed` is looked at, so none of the returns below has to free it.
  const KORLUMHttpBuffer body(raw);
  if (failed != 0) {
    KORLUMTraceNoAnswer(address);
    return Failed(E_FAIL, KORLUMNoAnswerText(address));
  }
  KORLUMTraceAnswer(client, body && length > 0 ? std::string_view(body.get(), static_cast<std::size_t>(length))
                                               : std::string_view());
  if (!KORLUMLastStatusIsSuccess(client)) return Failed(E_FAIL, address + " answered " + KORLUMStatusText(client));
  if (!body || length <= 0) return Failed(E_FAIL, address + " answered without a body");

  // Here the last matching type wins; the cached path above takes the first.
  bool matched = false;
  // One pass does both jobs: the entries go into the cache and the callback looks for the
  // extension in each. If "picture" and "document" both list it, the callback writes the outputs
  // twice and "document", the later one, stays.
  const bool usable = KORLUMAppendMediaTypes(KORUnicodeString(body.get()), _MediaTypes, [&](const MediaTypeEntry& entry) {
    if (entry.Extensions.Locate(extension, 1) != 0) {
      mediaType = entry.TypeName;
      maxSize = entry.MaxSize;
      matched = true;
    }
  });
  if (!usable)
    return Failed(E_FAIL, "the answer of " + address + " held no \"result\": no list of supported extensions");
  // S_FALSE is not negative, so a caller that tests for a result below 0 counts an unknown
  // extension as a success. GetSupportedExtensions relies on this.
  return matched ? S_OK : S_FALSE;
}

HRESULT KORLUMQoLoServices::GetSupportedExtensions(KORListValKORUnicodeString& extensions) {
  if (_MediaTypes.Size() == 0) {
    KORUnicodeString unusedType;
    int unusedLimit = 0;
    // Called only to fill the cache. Whether the extension asked for is found does not matter, and
    // the type and limit are thrown away.
    const HRESULT fetched = GetInfoFromExtension(KORUnicodeString(""), unusedType, unusedLimit);
    if (fetched < 0) return fetched;
  }
  BeginCall();
  for (int i = 1; i <= _MediaTypes.Size(); ++i)
    extensions.Append(static_cast<const MediaTypeEntry*>(_MediaTypes[i])->Extensions);
  return S_OK;
}

// Starts the fetch and returns without its result, which arrives in OnTaskCompleted. Its own early
// failures are returned without a sentence for GetLastFailure().
HRESULT KORLUMQoLoServices::GetListOfSupportedExtension() {
  if (_ServerURL.IsEmpty()) return E_INVALIDARG;
  if (_Token.IsEmpty() && Login(0) < 0) return E_FAIL;

  const std::string address = _ServerURL.Utf8() + kExtensionsPath;
  KORAsyncHttpArgs args;
  args.SetURL(KORSysTSUnicodeString(address.c_str()));
  KOROmxBaseArray lines = ExtensionRequestLines(_Token);
  args.SetRequestHeaders(lines);
  lines.Die();

  // The logical task must exist first, because the GET task is created under its id. Both name
  // this client as receiver of their notices.
  KORUuid logicalTask;
  if (KORAsyncTasksFactory::CreateAsyncParallelLogicalTask(logicalTask, *this, KORUnicodeString("Qolo_Publish")) < 0)
    return E_FAIL;
  KORUuid getTask;
  if (KORAsyncTasksFactory::CreateAsyncHttpGetPhysicalTask(getTask, args, *this, logicalTask) < 0) return E_FAIL;
  // Set before the start, so that the completion notice finds a matching id. It also marks the
  // fetch as in flight for Get() and GetInfoFromExtension. The returns above leave it null, so a
  // later Get() can try again.
  _PendingTaskId = getTask;
  KORLUMTraceNote("background fetch of the supported extensions: GET " + address);
  // Only the logical task is started; the GET was attached to it when it was created.
  return KORAsyncTasksServices::StartAsyncTask(logicalTask);
}

HRESULT KORLUMQoLoServices::OnTaskCompleted(KORAsyncTaskContext& context) {
  if (context._Flag == 0) return S_OK;
  if (context._TaskId != _PendingTaskId) return S_OK;  // e.g. the logical task's own notice
  // Cleared before the answer is examined, whatever its outcome. After a failed fetch the cache is
  // still empty and the next Get() may start another, and a callback that asks for an extension is
  // not turned away as if the fetch were still running.
  _PendingTaskId = nullptr;

  KORListValKORUnicodeString allExtensions;
  if (context._Status == 0) {
    KORSysTSUnicodeString headers;
    KORSysTSUnicodeString statusLine;
    KORSysMultiBuffer* body = nullptr;
    context.GetHTTPFullAnswer(headers, statusLine, body);
    KORUnicodeString text;
    const bool success = KORLUMStatusLineIsSuccess(statusLine.ConvertToChar());
    // Evaluated before the status is acted on, so the body is disposed of even when the server
    // answered with an error status.
    const bool taken = body && TakeBodyText(body, text);
    // The test spares building the note when tracing is off. The note gives the full byte count
    // but at most the first 600 bytes of the text.
    if (KORLUMTraceOn())
      KORLUMTraceNote("< background fetch: " + std::string(statusLine.ConvertToChar()) + ", " +
                      std::to_string(text.GetLengthInByte()) + " bytes: " + text.Utf8().substr(0, 600));
    if (taken && success)
      KORLUMAppendMediaTypes(text, _MediaTypes,
                             [&](const MediaTypeEntry& entry) { allExtensions.Append(entry.Extensions); });
  }
  if (context._Status != 0) KORLUMTraceNote("< background fetch: no answer");
  // Called after a failed fetch too, then with an empty list, so the receiver cannot take the call
  // itself as a sign of success.
  if (_Callback) _Callback->onGetListOfSupportedExtensionCB(allExtensions);
  return S_OK;
}
