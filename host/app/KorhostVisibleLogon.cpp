/*
 * Lets a person log on in a visible browser and passes the resulting session to the host. The
 * constructor installs a callback in KORLogonPanelHook; when it is called with a login address,
 * LogOnInBrowser opens that page and blocks its caller while polling the browser's cookies. Once
 * HasTicketGrantingCookie finds the CAS cookie, the browser's cookies are imported into
 * KORCookieStore. The destructor clears the hook, so the callback is installed only while the
 * object lives.
 */
#include "host/app/KorhostVisibleLogon.h"

#include <chrono>
#include <thread>

#include "host/app/KorhostInterrupt.h"
#include "host/app/KorhostWebCalls.h"
#include "host/frame/viewers/chromium/KORChromiumBrowser.h"
#include "host/web/KORCookieStore.h"
#include "host/web/KORLogonPanelHook.h"
#include "host/web/KORUrl.h"

namespace {

// The domain must equal the CAS host after one leading dot is dropped: ".cas.example" matches
// "cas.example", a cookie of the parent domain "example" does not.
bool HasTicketGrantingCookie(const std::vector<KORChromiumBrowser::Cookie>& cookies, const std::string& casHost) {
  for (const auto& c : cookies) {
    std::string domain = c.domain;
    if (!domain.empty() && domain.front() == '.') domain.erase(0, 1);
    if (c.name == "CASTGC" && domain == casHost) return true;
  }
  return false;
}

HRESULT LogOnInBrowser(KorhostJournal& journal, int timeoutSeconds, const std::string& loginAddress) {
  const auto cas = KORParseUrl(loginAddress);
  if (!cas) return E_INVALIDARG;
  KORChromiumBrowser browser;
  KORChromiumBrowser::Options options;
  options.visible = true;
  std::string error;
  if (!browser.Start(options, {}, {}, error)) {
    KorhostFail("cannot show the CAS page: " + error);
    return E_FAIL;
  }
  if (!browser.Navigate(loginAddress)) {
    KorhostFail("the browser refused the CAS page " + KORHttpJournal::MaskAddress(loginAddress));
    return E_FAIL;
  }
  journal.Note("the CAS page " + KORHttpJournal::MaskAddress(loginAddress) + " is shown: log on there");
  // The limit counts from here, so the time taken to start the browser and open the page is not
  // part of it.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  std::vector<KORChromiumBrowser::Cookie> cookies;
  while (true) {
    // The module's login is on the stack: only this wait runs, nothing of the event loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Tested before the time limit, so a closed window or Ctrl-C is noted as a cancellation; both
    // cases return E_ABORT.
    if (KorhostCancellableSection::CancelRequested() || !browser.IsAlive()) {
      journal.Note("the CAS logon was cancelled");
      return E_ABORT;
    }
    if (std::chrono::steady_clock::now() > limit) {
      KorhostFail("no logon on the CAS page in time (--timeout)");
      return E_ABORT;
    }
    cookies.clear();
    if (browser.GetCookies(cookies, std::chrono::seconds(2)) && HasTicketGrantingCookie(cookies, cas->host)) break;
  }
  // The service page the CAS server sends the browser on to opens the community's session too.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  cookies.clear();
  browser.GetCookies(cookies, std::chrono::seconds(2));
  int copied = 0;
  for (const auto& c : cookies) {
    KORCookie cookie;
    // ".example" is stored as "example" with includeSubdomains set; a domain without the dot stays
    // bound to that one host.
    cookie.includeSubdomains = !c.domain.empty() && c.domain.front() == '.';
    cookie.domain = cookie.includeSubdomains ? c.domain.substr(1) : c.domain;
    cookie.path = c.path.empty() ? "/" : c.path;
    cookie.secure = c.secure;
    cookie.httpOnly = c.httpOnly;
    cookie.expires = c.expires < 0 ? 0 : static_cast<std::int64_t>(c.expires);
    cookie.name = c.name;
    cookie.value = c.value;
    if (KORCookieStore::Import(cookie)) ++copied;
  }
  journal.Note("logged on in the browser; " + std::to_string(copied) + " cookies copied into the shared store");
  return S_OK;
}

}  // namespace

KorhostVisibleLogon::KorhostVisibleLogon(KorhostJournal& journal, int timeoutSeconds) {
  // The journal is captured by reference, so it must outlive this object.
  KORLogonPanelHook::Set([&journal, timeoutSeconds](const std::string& loginAddress) {
    return LogOnInBrowser(journal, timeoutSeconds, loginAddress);
  });
}

KorhostVisibleLogon::~KorhostVisibleLogon() { KORLogonPanelHook::Set({}); }
