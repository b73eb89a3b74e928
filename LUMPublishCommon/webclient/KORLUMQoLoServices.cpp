/*
 * Creates, hands out and tears down the clients, and keeps the sentence of their last failure.
 * Both constructors settle the server address once, from the argument or the environment, and end
 * it with a slash, because the request paths are appended to it directly. Get() makes the shared
 * instance on first use and, while its type cache is empty, signs in silently and starts the
 * background fetch that is to fill it. The instance is returned without waiting for that fetch.
 */
#include "LUMPublishCommon/webclient/KORLUMQoLoServices.h"

#include <utility>

#include <LUMPublishCommon/platform/KORProcessLifetime.h>
#include <LUMPublishCommon/platform/KORSysEnvironment.h>

#include "LUMPublishCommon/webclient/KORILUMQoLoServicesCB.h"
#include "LUMPublishCommon/webclient/KORLUMMediaTypeEntry.h"

KORLUMQoLoServices* KORLUMQoLoServices::_SharedInstance = nullptr;

namespace {

KORUnicodeString ServerFromEnvironment() {
  const char* value = KORGetEnv("TQOLOER_URL");
  return KORUnicodeString(value);  // null gives the empty text
}

void EndWithSlash(KORUnicodeString& address) {
  // An empty address stays empty: a lone "/" would get past the IsEmpty() checks by which the
  // calls answer E_INVALIDARG.
  if (!address.IsEmpty() && address.LastChar() != U'/') address += "/";
}

}  // namespace

KORLUMQoLoServices::KORLUMQoLoServices() : _Callback(nullptr), _PendingTaskId(nullptr) {
  _ServerURL = ServerFromEnvironment();
  EndWithSlash(_ServerURL);
}

KORLUMQoLoServices::KORLUMQoLoServices(KORUnicodeString serverURL, KORILUMQoLoServicesCB* callback)
    : _Callback(nullptr), _PendingTaskId(nullptr) {
  if (callback) {
    _Callback = callback;
    _Callback->AddRef();
  }
  _ServerURL = serverURL.GetLengthInChar() == 0 ? ServerFromEnvironment() : std::move(serverURL);
  EndWithSlash(_ServerURL);

  // A client for the shared instance's server starts from its session and cache; the pending
  // fetch belongs to the shared instance alone.
  if (_SharedInstance && _SharedInstance->_ServerURL.Compare(_ServerURL) > 0) {
    _Token = _SharedInstance->_Token;
    if (_SharedInstance->_MediaTypes.Size() != 0) KORLUMCopyMediaTypes(_SharedInstance->_MediaTypes, _MediaTypes);
  }
}

KORLUMQoLoServices::~KORLUMQoLoServices() {
  if (_Callback) {
    _Callback->Release();
    _Callback = nullptr;
  }
  KORLUMDeleteMediaTypes(_MediaTypes);
}

const KORUnicodeString& KORLUMQoLoServices::GetServerMessage() const { return _ServerMessage; }

const KORUnicodeString& KORLUMQoLoServices::GetLastFailure() const { return _LastFailure; }

void KORLUMQoLoServices::BeginCall() {
  _ServerMessage.Clear();
  _LastFailure.Clear();
}

HRESULT KORLUMQoLoServices::Failed(HRESULT result, const std::string& sentence) {
  _LastFailure = KORUnicodeString(std::string_view(sentence));
  return result;
}

KORLUMQoLoServices* KORLUMQoLoServices::Get() {
  if (!_SharedInstance) {
    // The object heap answers null when no memory is obtained; the next call tries again.
    _SharedInstance = new KORLUMQoLoServices;
    if (!_SharedInstance) return nullptr;
    KORDeclareProcessLifetime(_SharedInstance);
  }
  KORLUMQoLoServices* shared = _SharedInstance;
  if (shared->_MediaTypes.Size() != 0) return shared;
  // The result of the fetch is dropped and a failed sign-in is not reported, so a caller must be
  // ready for a shared instance whose cache is still empty.
  if (shared->_PendingTaskId.IsNull() && shared->Login(0) >= 0) shared->GetListOfSupportedExtension();
  return shared;
}
