// CAS login of a client: find or obtain a CAS session, confirm it with the community server and
// fetch the session token.
#include <new>
#include <string>

#include <LUMPublishCommon/platform/KORHttpClient.h>
#include <LUMPublishCommon/platform/KORSysEnvironment.h>
#include <LUMPublishCommon/platform/KORSysGetCookie.h>
#include <LUMPublishCommon/platform/QRTSysTSGetArg.h>
#include <LUMPublishCommon/platform/WebLogonPanel.h>

#include "LUMPublishCommon/webclient/KORLUMHttpAnswer.h"
#include "LUMPublishCommon/webclient/KORLUMQoLoServices.h"

namespace {

// Both paths are appended to the server address with no slash put in between, so that address has
// to end in one itself.
constexpr const char* kServicePath = "api/passport/login";
constexpr const char* kTokenPath = "api/index/tk";

// The community server confirms the CAS session with "Qolo-Auth-Ok: 1", exactly.
bool ServiceCheck(KORHttpClient& client, const std::string& serviceAddress) {
  if (!KORLUMGetAnswered(client, serviceAddress)) return false;
  const KORLUMHeaderAnswer confirmed = KORLUMQueryResponse(client, KORHttpClient::QueryCustom, "Qolo-Auth-Ok");
  return confirmed.Queried && confirmed.HasValue && confirmed.Value == "1";
}

}  // namespace

// Tries the "CASTGC" cookie of the login address first and the "Cas" argument second. The output
// is written only on success, and a cookie that exists but is empty still counts as found.
HRESULT KORLUMQoLoServices::GetKORTGCCookie(const char* loginAddress, KORUnicodeString& value) {
  if (!loginAddress) return E_FAIL;
  char* cookie = nullptr;
  KORSysGetCookie(loginAddress, "CASTGC", &cookie, 0);
  if (cookie) {
    // The buffer is released right after this with delete[], so the assignment has to come first.
    value = cookie;
    delete[] cookie;
    return S_OK;
  }
  int index = 0;
  int flags = 0;
  KORUnicodeString argument;
  if (QRTSysTSGetArg("Cas", index, flags, argument) >= 0) {
    value = argument;
    return S_OK;
  }
  return E_FAIL;
}

// With `interactive` 0 no panel is ever opened: a session must already exist and pass
// ServiceCheck. Missing settings give E_INVALIDARG, every later failure E_FAIL.
HRESULT KORLUMQoLoServices::Login(int interactive) {
  const char* casValue = KORGetEnv("TQOLOER_CAS_URL");
  if (!casValue || !*casValue) return E_INVALIDARG;
  if (_ServerURL.IsEmpty()) return E_INVALIDARG;

  // The addresses are built from the UTF-8 forms, so their sizes count bytes, whatever the
  // characters of the addresses.
  std::string loginAddress;
  std::string serviceAddress;
  std::string tokenAddress;
  try {
    std::string cas = casValue;
    // back() needs a non-empty string, which the check at the top ensures. "host" becomes "host/",
    // while "host/" stays as it is.
    if (cas.back() != '/') cas += '/';
    const std::string& server = _ServerURL.Utf8();
    serviceAddress = server + kServicePath;
    loginAddress = cas + "cas/login?service=" + serviceAddress;
    tokenAddress = server + kTokenPath;
  } catch (const std::bad_alloc&) {
    return E_FAIL;
  }

  KORHttpClient client(nullptr, 1, 1);
  bool authenticated = false;
  {
    // The CAS session value itself is never sent anywhere; only its presence counts.
    KORUnicodeString session;
    HRESULT found = GetKORTGCCookie(loginAddress.c_str(), session);
    HRESULT panelAnswer = E_FAIL;
    if (found < 0 && interactive) {
      // Dropping the old token before the panel opens makes the code below fetch a new one; a
      // token left here would end the login early with the value from before this logon.
      _Token.Clear();
      WebLogonPanel panel;
      panelAnswer = panel.LoginCas(loginAddress.c_str(), nullptr, nullptr, nullptr);
      found = GetKORTGCCookie(loginAddress.c_str(), session);
    }
    // A panel that answers 0 is enough even when no session value can be read afterwards. If no
    // panel ran, its answer is still E_FAIL and only the found session counts.
    if (found >= 0 || panelAnswer == 0) authenticated = ServiceCheck(client, serviceAddress);
  }
  // Second chance, for a session that was found but not confirmed, or a first panel that led
  // nowhere. One interactive login can therefore show the panel twice, but not more often.
  if (!authenticated && interactive) {
    KORUnicodeString session;
    _Token.Clear();
    WebLogonPanel panel;
    const HRESULT panelAnswer = panel.LoginCas(loginAddress.c_str(), nullptr, nullptr, nullptr);
    const HRESULT found = GetKORTGCCookie(loginAddress.c_str(), session);
    if (found >= 0 || panelAnswer == 0) authenticated = ServiceCheck(client, serviceAddress);
  }
  if (!authenticated) return E_FAIL;
  // A token is still held here only if no panel was opened, since both panel branches clear it.
  // The confirmed session then goes on with that token.
  if (!_Token.IsEmpty()) return S_OK;

  if (!KORLUMGetAnswered(client, tokenAddress)) return E_FAIL;
  const KORLUMHeaderAnswer token = KORLUMQueryResponse(client, KORHttpClient::QueryCustom, "X-QOLO");
  if (!token.Queried) return E_FAIL;
  if (token.HasValue) _Token = KORUnicodeString(token.Value.data(), token.Value.size());
  return S_OK;
}
