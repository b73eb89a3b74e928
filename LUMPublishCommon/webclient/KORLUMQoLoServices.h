#pragma once
#include <LUMPublishCommon/LUMPublishCommonExport.h>
#include <LUMPublishCommon/platform/KORAsyncTaskCompletionCallBack.h>
#include <LUMPublishCommon/platform/KORListValKORUnicodeString.h>
#include <LUMPublishCommon/platform/KORRawCollPV.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>
#include <LUMPublishCommon/platform/KORUuid.h>

class KORILUMQoLoServicesCB;
class KORAsyncTaskContext;

// Client of the community server's web services for one server: its base address, the session
// token of the CAS login, and the cache of file extensions and size limits per media type.
// Get() answers the process-wide shared instance; other clients are built for one address.
// Every operation runs on the host's interactive thread; nothing here takes a lock.
class ExportedByLUMPublishCommon KORLUMQoLoServices : public KORAsyncTaskCompletionCallBack {
 public:
  // The shared instance (address from "TQOLOER_URL"); null when no memory was obtained. While
  // its cache is empty and no fetch is in flight, each call retries the silent login and the
  // background fetch of the supported extensions.
  static KORLUMQoLoServices* Get();

  // An empty address takes "TQOLOER_URL". The callback, when given, gets one reference.
  KORLUMQoLoServices(KORUnicodeString serverURL, KORILUMQoLoServicesCB* callback);
  ~KORLUMQoLoServices() override;
  KORLUMQoLoServices(const KORLUMQoLoServices&) = delete;
  KORLUMQoLoServices& operator=(const KORLUMQoLoServices&) = delete;

  // CAS login and session token. A nonzero argument allows the interactive logon panel.
  HRESULT Login(int interactive);

  // Uploads a file as a new media item. Only a returned media id proves that the item exists.
  HRESULT AddMediaSync(const KORUnicodeString& communityId, const KORUnicodeString& filePath,
                       const KORUnicodeString& title, const KORUnicodeString& description,
                       const KORUnicodeString& contentKind, KORUnicodeString& mediaId, KORUnicodeString& mediaType,
                       KORUnicodeString& message);

  // Sets type, title and description of an existing media item and publishes it. The flags do
  // not change the request.
  HRESULT EditMediaSync(const KORUnicodeString& communityId, const KORUnicodeString& mediaId,
                        const KORUnicodeString& mediaType, const KORUnicodeString& title,
                        const KORUnicodeString& description, unsigned char flag1, unsigned char flag2);

  // S_OK with the media type and size limit (-1: none) when the extension is supported, S_FALSE
  // when the list is known and holds it nowhere, < 0 when the list is not available now.
  HRESULT GetInfoFromExtension(const KORUnicodeString& extension, KORUnicodeString& mediaType, int& maxSize);

  // Every extension the server accepts, in its media type order (for people and tools that
  // list what a community takes); fetches the list as GetInfoFromExtension does when it is not
  // known yet. < 0 when the list is not available now.
  HRESULT GetSupportedExtensions(KORListValKORUnicodeString& extensions);

  // Completion notice of the background fetch; always S_OK.
  HRESULT OnTaskCompleted(KORAsyncTaskContext& context) override;

 private:
  KORLUMQoLoServices();

  HRESULT GetKORTGCCookie(const char* loginAddress, KORUnicodeString& value);
  // The whole multipart body at once (KORLUMBuildMultipartBody). AddMediaSync lays the same body
  // out and fills it while it is sent instead (KORLUMMultipartBody).
  HRESULT CreateWebFormString(const KORUnicodeString& boundary, const KORUnicodeString& filePath,
                              const KORListValKORUnicodeString& names, const KORListValKORUnicodeString& values,
                              int& length, char*& body);
  HRESULT GetListOfSupportedExtension();

  KORUnicodeString _ServerURL;
  KORILUMQoLoServicesCB* _Callback;
  KORUuid _PendingTaskId;
  KORUnicodeString _Token;
  KORRawCollPV _MediaTypes;  // MediaTypeEntry*, owned

  static KORLUMQoLoServices* _SharedInstance;
};
