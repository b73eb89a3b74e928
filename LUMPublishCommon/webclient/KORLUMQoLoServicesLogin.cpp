// CAS login of a client: find or obtain a CAS session, confirm it with the community server and
// fetch the session token.
#include <new>
#include <string>

#include <LUMPublishCommon/platform/KORHttpClient.h>
#include <LUMPublishCommon/platform/KORSysEnvironment.h>
#include <LUMPublishCommon/platform/KORSysGetCookie.h>
#include <LUMPublishCommon/platform/QRTSysTSGetArg.h>
#include <LUMPublishCommon/platform/WebLogonPanel.h>

#include "LUMPublishCommon/webclient/KORLUMClientTrace.h"
#include "LUMPublishCommon/webclient/KORLUMHttpAnswer.h"
#include "LUMPublishCommon/webclient/KORLUMQoLoServices.h"
#include "LUMPublishCommon/webclient/KORLUMSessionHeaders.h"

namespace {

// Both paths are appended to the server address with no slash put in between, so that address has
// to end in one itself.
constexpr const char* kServicePath = "api/passport/login";
constexpr const char* kTokenPath = "api/index/tk";

// The community server confirms the CAS session with "Qolo-Auth-Ok: 1", exactly. `why` tells
// what came instead.
bool ServiceCheck(KORHttpClient& client, const std::string& serviceAddress, std::string& why) {
  if (!KORLUMGetAnswered(client, serviceAddress, &why)) return false;
  const KORLUMHeaderAnswer confirmed = KORLUMQueryResponse(client, KORHttpClient::QueryCustom, "Qolo-Auth-Ok");
  KORLUMTraceAnswerHeader("Qolo-Auth-Ok", confirmed.Queried && confirmed.HasValue, confirmed.Value);
  if (confirmed.Queried && confirmed.HasValue && confirmed.Value == "1") return true;
  why = "the community server did not confirm the CAS session: its answer to " + serviceAddress +
        " held no \"Qolo-Auth-Ok: 1\" (is TQOLOER_CAS_URL the CAS server this community trusts?)";
  return false;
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

HRESULT KORLUMQoLoServices::Login(int interactive) {
  BeginCall();
  const char* casValue = KORGetEnv("TQOLOER_CAS_URL");
  if (!casValue || !*casValue)
    return Failed(E_INVALIDARG, "TQOLOER_CAS_URL is not set: the address of the CAS server is needed to sign in");
  if (_ServerURL.IsEmpty()) return Failed(E_INVALIDARG, kKORLUMNoServerText);

  // The addresses are built from the UTF-8 forms, so their sizes count bytes, whatever the
  // characters of the addresses.
  std::string loginAddress;
  std::string serviceAddress;
  std::string tokenAddress;
  try {
    std::string cas = casValue;
    if (cas.back() != '/') cas += '/';
    const std::string& server = _ServerURL.Utf8();
    serviceAddress = server + kServicePath;
    loginAddress = cas + "cas/login?service=" + serviceAddress;
    tokenAddress = server + kTokenPath;
  } catch (const std::bad_alloc&) {
    return Failed(E_FAIL, "no memory for the sign-in addresses");
  }

  KORHttpClient client(nullptr, 1, 1);
  bool authenticated = false;
  bool sessionSeen = false;  // a CAS session was found, or a panel said it signed in
  std::string why;
  {
    // The CAS session value itself is never sent anywhere; only its presence counts.
    KORUnicodeString session;
    HRESULT found = GetKORTGCCookie(loginAddress.c_str(), session);
    HRESULT panelAnswer = E_FAIL;
    KORLUMTraceNote(std::string("Login(") + std::to_string(interactive) + ") at " + _ServerURL.Utf8() +
                    (found >= 0 ? ": a CAS session is open" : ""));
    if (found < 0 && interactive) {
      KORLUMTraceNote("no CAS session for " + loginAddress.substr(0, loginAddress.find('?')) +
                      ": the sign-in panel is shown");
      _Token.Clear();
      WebLogonPanel panel;
      panelAnswer = panel.LoginCas(loginAddress.c_str(), nullptr, nullptr, nullptr);
      found = GetKORTGCCookie(loginAddress.c_str(), session);
    }
    if (found >= 0 || panelAnswer == 0) {
      sessionSeen = true;
      authenticated = ServiceCheck(client, serviceAddress, why);
    }
  }
  if (!authenticated && interactive) {
    KORLUMTraceNote("not signed in after the first attempt: the sign-in panel is shown again");
    KORUnicodeString session;
    _Token.Clear();
    WebLogonPanel panel;
    const HRESULT panelAnswer = panel.LoginCas(loginAddress.c_str(), nullptr, nullptr, nullptr);
    const HRESULT found = GetKORTGCCookie(loginAddress.c_str(), session);
    if (found >= 0 || panelAnswer == 0) {
      sessionSeen = true;
      authenticated = ServiceCheck(client, serviceAddress, why);
    }
  }
  if (!authenticated) {
    const std::string casLogin = loginAddress.substr(0, loginAddress.find('?'));
    if (sessionSeen) return Failed(E_FAIL, why);
    if (!interactive)
      return Failed(E_FAIL, "not signed in: no CAS session is open for " + casLogin +
                                ", and Login(0) never shows the sign-in panel (Login(1) does)");
    return Failed(E_FAIL, "the CAS sign-in at " + casLogin +
                              " did not succeed: the sign-in panel ended twice without a CAS session (closed, or the "
                              "user name or password refused)");
  }
  if (!_Token.IsEmpty()) return S_OK;

  if (!KORLUMGetAnswered(client, tokenAddress, &why)) return Failed(E_FAIL, "no session token: " + why);
  const KORLUMHeaderAnswer token = KORLUMQueryResponse(client, KORHttpClient::QueryCustom, "X-QOLO");
  KORLUMTraceAnswerHeader("X-QOLO", token.Queried && token.HasValue, token.Value);
  if (!token.Queried)
    return Failed(E_FAIL, "no session token: the answer of " + tokenAddress + " held no \"X-QOLO\" header");
  if (token.HasValue) _Token = KORUnicodeString(token.Value.data(), token.Value.size());
  return S_OK;
}
