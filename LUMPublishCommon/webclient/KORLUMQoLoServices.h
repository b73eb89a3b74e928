#pragma once
#include <string>

#include <LUMPublishCommon/LUMPublishCommonExport.h>
#include <LUMPublishCommon/platform/KORAsyncTaskCompletionCallBack.h>
#include <LUMPublishCommon/platform/KORListValKORUnicodeString.h>
#include <LUMPublishCommon/platform/KORRawCollPV.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>
#include <LUMPublishCommon/platform/KORUuid.h>

class KORILUMQoLoServicesCB;
class KORAsyncTaskContext;

/// @file
/// The client of the community server's web services.

/// @brief Client of the community server's web services for one server.
///
/// A client holds the server's base address, the session token of its CAS sign-in and a cache of
/// the file extensions and size limits the server accepts per media type. Get() answers the
/// process-wide shared instance; any other client is made for one address.
///
/// **Holding a client.** A client is an object of the host's reference-counted object model: it
/// is made with one reference, its maker's. Make it with `new` and give it back with Release()
/// (never `delete` it, never keep one on the stack: the host's asynchronous services and your own
/// objects may take references of their own, and Release frees it only when the last one goes).
/// `new` answers null when no memory was obtained.
/// @code
/// KORLUMQoLoServices* client = new KORLUMQoLoServices(KORUnicodeString(), nullptr);  // TQOLOER_URL
/// if (!client) return E_OUTOFMEMORY;
/// HRESULT hr = client->Login(1);
/// ...
/// client->Release();
/// @endcode
///
/// **Thread and loop.** Every function must be called on the host's interactive thread: the
/// thread on which the host calls the module (menu displays, command starts, state-command
/// actions, notices; in korhost the main thread). None takes a lock. Login, AddMediaSync,
/// EditMediaSync and a GetInfoFromExtension that fetches are synchronous: they return when the
/// exchange has ended. While they block, the host keeps its event loop turning for its own work
/// only (the transfer's progress, the sign-in panel, the browser's pipe, its timers); notices
/// meant for modules, panel events and delayed destructions wait until control is back at the
/// loop's base level, so none of your code runs inside a call. Each transfer is bounded by the
/// host's HTTP settings (`KOR_HTTP_CONNECT_TIMEOUT`, `KOR_HTTP_LOW_SPEED_LIMIT` and
/// `KOR_HTTP_LOW_SPEED_TIME`, `KOR_HTTP_TIMEOUT`): a dead or trickling server ends in a failure,
/// never a hang.
///
/// **Cancelling.** A call cannot be cancelled by the module. The host can cancel a running
/// transfer through its transfer progress (korhost: Ctrl-C); the call then answers E_FAIL, and an
/// upload cancelled this way creates nothing on the server.
///
/// **Failures.** Every function answers an HRESULT: 0 or more is success. After a failure,
/// GetLastFailure() says in one sentence what went wrong (a missing setting, no CAS session, no
/// answer from an address, the status that came, the server's refusal in its own words), and
/// GetServerMessage() holds the server's own words when it gave any.
///
/// **What is sent.** Every request goes to the server address followed by a fixed path, with the
/// session token in the request header "X_QOLO" (the login requests excepted). Cookies, the token
/// and the request bodies go only to the origin of the address asked: a redirect to another origin
/// or from https to http fails the request. An upload or an edit is sent at most once.
///
/// Setting `KOR_TRACE=KORLUMQoloTrace` makes every client write what it sends and what it gets
/// back on the host's trace output, the token masked.
class ExportedByLUMPublishCommon KORLUMQoLoServices : public KORAsyncTaskCompletionCallBack {
 public:
  /// @brief The process-wide shared instance.
  ///
  /// The first call makes it, for the address in the setting `TQOLOER_URL` and without a callback;
  /// it lives until the process ends. While its cache is empty and no fetch is in flight, each call
  /// tries the silent sign-in (Login(0), synchronous) and, when that succeeds, starts the background
  /// fetch of the supported extensions, which Get does not wait for. A call while the fetch is in
  /// flight answers at once.
  /// @return the shared instance, with no reference for the caller (never Release it); null only
  ///   when no memory was obtained (the next call tries again).
  static KORLUMQoLoServices* Get();

  /// @brief Makes a client of one server, with one reference for the caller.
  ///
  /// When another client of the same address is the shared instance (Get()), the new client
  /// starts with a copy of its session token and of its cache, so a silent sign-in and the type
  /// checks need no request; with any other address it starts empty.
  /// @param serverURL the community server's base address, such as "https://community.example/";
  ///   a "/" is added when it does not end with one. Empty: the setting `TQOLOER_URL` is taken
  ///   (still empty when it is unset; every request then answers E_INVALIDARG).
  /// @param callback receiver of the supported-extension list, or null. The client takes a
  ///   reference of its own (AddRef), released when the client goes; the caller keeps and releases
  ///   its own. It is called only after a background fetch, which only the shared instance starts:
  ///   the callback of a client you make is never called.
  KORLUMQoLoServices(KORUnicodeString serverURL, KORILUMQoLoServicesCB* callback);
  /// @brief Releases the callback and frees the cache. Reached through Release(); a background
  ///   fetch is not cancelled (only the shared instance, which never goes, starts one).
  ~KORLUMQoLoServices() override;
  KORLUMQoLoServices(const KORLUMQoLoServices&) = delete;
  KORLUMQoLoServices& operator=(const KORLUMQoLoServices&) = delete;

  /// @brief Signs in to the community server through its CAS server and keeps the session token.
  ///
  /// The CAS server's address is the setting `TQOLOER_CAS_URL`. The CAS session is looked for in
  /// the host's cookie store (the CAS cookie "CASTGC" of the CAS login address), else in the host
  /// argument "Cas". With `interactive` nonzero and no session, the host's sign-in panel shows the
  /// CAS login page, at most twice; a host without a screen fills the form from its credentials
  /// (korhost: `KOR_LOGON_USER` and `KOR_LOGON_PASSWORD`, or a prompt on the terminal). The token is
  /// emptied before each display of the panel. Sends, with a session found: a GET of the server
  /// address + "api/passport/login", which must answer with the header "Qolo-Auth-Ok: 1"; then,
  /// unless a token is held already, a GET of "api/index/tk", whose header "X-QOLO" is the token.
  /// A token once held is not checked again. Blocks until the panel and both requests have ended.
  /// @param interactive 0: only a CAS session that exists already can succeed, nothing is shown
  ///   and, without a session, nothing is sent; nonzero: the sign-in panel may be shown.
  /// @retval S_OK signed in; the token is held (it stays empty, still S_OK, when the token answer
  ///   held an empty "X-QOLO").
  /// @retval E_INVALIDARG `TQOLOER_CAS_URL` is unset or empty, or the client has no server address.
  /// @retval E_FAIL no CAS session and `interactive` 0; the panel ended twice without a session (it
  ///   was closed, or the user name or password was refused); the server did not confirm the
  ///   session; or the token could not be fetched. GetLastFailure() tells which.
  HRESULT Login(int interactive);

  /// @brief Uploads a file into a community as a new media item, untitled or not, unpublished.
  ///
  /// Sends one POST of the server address + "api/media/addmedia/include_documents/true", a
  /// multipart/form-data body with the file as the part "userFile" (its last path component as
  /// the file name, written as browsers do: a double quote as %22, CR as %0D, LF as %0A) followed
  /// by the fields "community_id", "category_id" = "0", "published" = "0", "id_media_panel" = "1",
  /// "title", "description", "download_original_file" = "1" and "is_illustration". The server
  /// decides the media type from the file's extension. The file is read once, straight into the
  /// request body while the bytes before it are already sent, so it is held in memory once; it
  /// must be under 2 GiB. A file that holds the body's delimiter line or reads short (it changed
  /// meanwhile) ends the transfer before the body's end, so the server keeps nothing. Without a
  /// token, Login(0) runs first (never a panel). Blocks for the whole transfer.
  ///
  /// Only a media id that came back proves that the item exists: S_OK with an empty media id means
  /// the server answered a result without an item (GetServerMessage() tells what it said).
  /// @param communityId the community to post in, such as "1001"; must not be empty.
  /// @param filePath the local file; must be a readable plain file of at least one byte.
  /// @param title sent as "title"; may be empty.
  /// @param description sent as "description"; may be empty.
  /// @param contentKind not a media type: "media" sends "is_illustration" = "false" (the file is the
  ///   item), any other text, the empty one included, sends "true" (the file illustrates an item).
  /// @param[out] mediaId the item's "id_media" from the answer; written only when the answer holds it.
  /// @param[out] mediaType the item's "media_type" from the answer (such as "3d_model"), the type
  ///   EditMediaSync takes; written only when the answer holds it.
  /// @param[out] message the server's "message", or on a refusal its "errormsg"; written only when
  ///   the answer holds it.
  /// @retval S_OK the server answered a result.
  /// @retval E_INVALIDARG no server address, the file cannot be read, or `communityId` is empty;
  ///   nothing is sent.
  /// @retval E_ABORT the request could not be prepared.
  /// @retval E_FAIL nothing was sent because the silent sign-in failed or the body could not be
  ///   built (the file is empty or 2 GiB or more, or a field value holds the body's delimiter
  ///   line); or the transfer stopped (the file held the delimiter line or changed while it was
  ///   read), failed or was cancelled; or the status was not "200"; or the answer had no body, was
  ///   the server's refusal ("errorcode"), or held no "result". GetLastFailure() tells which.
  HRESULT AddMediaSync(const KORUnicodeString& communityId, const KORUnicodeString& filePath,
                       const KORUnicodeString& title, const KORUnicodeString& description,
                       const KORUnicodeString& contentKind, KORUnicodeString& mediaId, KORUnicodeString& mediaType,
                       KORUnicodeString& message);

  /// @brief Sets the type, title and description of an existing media item and publishes it.
  ///
  /// Sends one POST of the server address + "api/media/editmedia" with the form-encoded body
  /// "community_id", "published" = "1", "id_media", "media_type", "title", "description" (UTF-8,
  /// percent-encoded as HTML forms are) and a CR LF after the last pair. The item is always
  /// published: the two flags change nothing in the request. Without a token, Login(0) runs first.
  /// Blocks until the server has answered.
  /// @param communityId the item's community; must not be empty.
  /// @param mediaId the item, as AddMediaSync answered it; must not be empty.
  /// @param mediaType the item's media type, as AddMediaSync answered it; may be empty.
  /// @param title the new title; may be empty (it is sent empty).
  /// @param description the new description; may be empty (it is sent empty).
  /// @param flag1 unused; any value gives the same request.
  /// @param flag2 unused; any value gives the same request.
  /// @retval S_OK the server answered "200" with anything but its refusal (an empty or unreadable
  ///   body counts as a success).
  /// @retval E_INVALIDARG no server address, or `communityId` or `mediaId` is empty; nothing is sent.
  /// @retval E_ABORT the request could not be prepared.
  /// @retval E_FAIL the silent sign-in failed; the transfer failed or was cancelled; the status was
  ///   not "200" or could not be read; or the answer was the server's refusal (a JSON object with
  ///   "errorcode" and no "result", which the server sends with status 200), its "errormsg" then in
  ///   GetServerMessage(). The item is unchanged.
  HRESULT EditMediaSync(const KORUnicodeString& communityId, const KORUnicodeString& mediaId,
                        const KORUnicodeString& mediaType, const KORUnicodeString& title,
                        const KORUnicodeString& description, unsigned char flag1, unsigned char flag2);

  /// @brief Which media type a file extension belongs to and how large such a file may be.
  ///
  /// The client keeps six media types, always in this order: "picture", "video", "sound",
  /// "3d_model", "document", "drawing"; any other type the server lists is not kept. Extensions
  /// compare exactly as the server writes them: no dot is added or removed and letter case counts
  /// ("PDF" is not "pdf"). When the cache is empty the list is fetched once, synchronously, with a
  /// GET of the server address + "api/media/getsupportedfileextensionspertype" (Login(0) first
  /// without a token), and kept for the life of the client. An extension that several types list
  /// answers the first of them from the cache, but the last of them on the call that fetched.
  /// @param extension the extension without its dot, such as "kvmd".
  /// @param[out] mediaType the type's name; written on S_OK only.
  /// @param[out] maxSize the type's size limit in bytes, -1 when the server gave none; a limit
  ///   beyond the 32-bit range reads as 2147483647. Written on S_OK only.
  /// @retval S_OK the extension is accepted.
  /// @retval S_FALSE the list is known and no type holds the extension.
  /// @retval E_FAIL the list is not available now: the shared instance's background fetch is in
  ///   flight, the silent sign-in failed, or the fetch failed or brought no usable list (the cache
  ///   stays empty and the next call tries again).
  /// @retval E_INVALIDARG the client has no server address.
  HRESULT GetInfoFromExtension(const KORUnicodeString& extension, KORUnicodeString& mediaType, int& maxSize);

  /// @brief Every extension the server accepts, type after type in the order of
  ///   GetInfoFromExtension, each type's in the server's order.
  ///
  /// Fetches the list as GetInfoFromExtension does when it is not known yet.
  /// @param[out] extensions the list the extensions are appended to (an extension two types list
  ///   comes twice).
  /// @return S_OK, or the failure GetInfoFromExtension gives when the list is not available now.
  HRESULT GetSupportedExtensions(KORListValKORUnicodeString& extensions);

  /// @brief The completion notice of the background fetch, called by the host's asynchronous-task
  ///   services on the interactive thread; modules do not call it.
  /// @param context the finished task; a notice for another task, or of a logical task, is ignored.
  /// @return S_OK always.
  HRESULT OnTaskCompleted(KORAsyncTaskContext& context) override;

  /// @brief The server's own words in its answer to the last upload or edit of this client.
  /// @return the "message" of a success or the "errormsg" of a refusal; empty when that answer
  ///   held none, no answer came, or the last call was another one.
  const KORUnicodeString& GetServerMessage() const;

  /// @brief Why the last call of Login, AddMediaSync, EditMediaSync, GetInfoFromExtension or
  ///   GetSupportedExtensions on this client answered a failure.
  /// @return one English sentence naming what was missing or which address answered what (the
  ///   server's refusal quoted), for a log or a notice; empty after a success.
  const KORUnicodeString& GetLastFailure() const;

 private:
  KORLUMQoLoServices();

  HRESULT GetKORTGCCookie(const char* loginAddress, KORUnicodeString& value);
  // The whole multipart body at once (KORLUMBuildMultipartBody). AddMediaSync lays the same body
  // out and fills it while it is sent instead (KORLUMMultipartBody).
  HRESULT CreateWebFormString(const KORUnicodeString& boundary, const KORUnicodeString& filePath,
                              const KORListValKORUnicodeString& names, const KORListValKORUnicodeString& values,
                              int& length, char*& body);
  HRESULT GetListOfSupportedExtension();
  // Starts a call: forgets what the last one learnt.
  void BeginCall();
  // Keeps `sentence` as the last failure and answers `result`.
  HRESULT Failed(HRESULT result, const std::string& sentence);

  KORUnicodeString _ServerURL;
  KORILUMQoLoServicesCB* _Callback;
  KORUuid _PendingTaskId;
  KORUnicodeString _Token;
  KORRawCollPV _MediaTypes;  // MediaTypeEntry*, owned
  KORUnicodeString _ServerMessage;
  KORUnicodeString _LastFailure;

  static KORLUMQoLoServices* _SharedInstance;
};
