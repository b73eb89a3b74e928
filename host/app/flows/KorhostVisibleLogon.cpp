#include "host/app/flows/KorhostVisibleLogon.h"

#include <chrono>

#include <nlohmann/json.hpp>

#include "host/app/flows/KorhostInterrupt.h"
#include "host/app/flows/KorhostWebCalls.h"
#include "host/app/flows/KorhostWindowPlaces.h"
#include "host/frame/viewers/chromium/KORChromiumBrowser.h"
#include "host/system/KOREventLoop.h"
#include "host/web/KORCookieStore.h"
#include "host/web/KORHttpJournal.h"
#include "host/web/KORLogonPanelHook.h"
#include "host/web/KORUrl.h"

namespace {

constexpr auto kTurn = std::chrono::milliseconds(100);
constexpr auto kCookieLook = std::chrono::seconds(1);

bool HasTicketGrantingCookie(const std::vector<KORChromiumBrowser::Cookie>& cookies, const std::string& casHost) {
  for (const auto& c : cookies) {
    std::string domain = c.domain;
    if (!domain.empty() && domain.front() == '.') domain.erase(0, 1);
    if (c.name == "CASTGC" && domain == casHost) return true;
  }
  return false;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The service the CAS server sends the window back to: the "service" value of the login address,
// which callers may give unencoded (the rest of the address) or percent-encoded.
std::string ServiceOf(const std::string& loginAddress) {
  const auto query = loginAddress.find('?');
  if (query == std::string::npos) return {};
  std::size_t at = loginAddress.find("service=", query);
  while (at != std::string::npos && loginAddress[at - 1] != '?' && loginAddress[at - 1] != '&')
    at = loginAddress.find("service=", at + 1);
  if (at == std::string::npos) return {};
  const std::string raw = loginAddress.substr(at + 8);
  const bool encoded = raw.find("://") == std::string::npos;
  std::string service;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (encoded && raw[i] == '&') break;
    if (encoded && raw[i] == '%' && i + 2 < raw.size() && HexValue(raw[i + 1]) >= 0 && HexValue(raw[i + 2]) >= 0) {
      service += static_cast<char>(HexValue(raw[i + 1]) * 16 + HexValue(raw[i + 2]));
      i += 2;
    } else {
      service += raw[i];
    }
  }
  return service;
}

std::string ServerShown(const KORUrlParts& u) { return u.host + ":" + std::to_string(u.port); }

// Run in every document of the window, in a world of the host's own: the window keeps the host's
// title, says why it is back when it is, and puts the keyboard in the user-name field of the
// form that asks for a password (or in the password field when the name is already there).
std::string SignInScript(const std::string& title, const std::string& note) {
  const std::string literalTitle = nlohmann::json(title).dump();
  const std::string literalNote = nlohmann::json(note).dump();
  return "(() => {\n"
         "  const title = " + literalTitle + ", note = " + literalNote + ";\n"
         R"(  const keepTitle = () => { if (document.title !== title) document.title = title; };
  const ready = () => {
    keepTitle();
    new MutationObserver(keepTitle).observe(document.documentElement, {subtree: true, childList: true, characterData: true});
    if (note && document.body) {
      const p = document.createElement('p');
      p.id = 'korhost-note';
      p.setAttribute('role', 'alert');
      p.textContent = note;
      p.style.cssText = 'margin:0 0 1em;padding:.6em .8em;background:#fff4d6;border:1px solid #e6c35c;' +
                        'border-radius:4px;font:15px sans-serif;color:#1d2330';
      document.body.prepend(p);
    }
    const password = document.querySelector('input[type=password]');
    const fields = password && password.form ? Array.from(password.form.elements) : [];
    const user = fields.find(e => e.tagName === 'INPUT' && !e.disabled && e.offsetParent !== null &&
                                  ['', 'text', 'email'].includes((e.getAttribute('type') || '').toLowerCase()));
    const target = user && !user.value ? user : (password || user);
    if (target) target.focus();
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', ready);
  else ready();
})();)";
}

int CopyCookies(const std::vector<KORChromiumBrowser::Cookie>& cookies) {
  int copied = 0;
  for (const auto& c : cookies) {
    KORCookie cookie;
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
  return copied;
}

}  // namespace

KorhostVisibleLogon::KorhostVisibleLogon(KorhostJournal& journal, const KorhostDeadline& deadline,
                                         std::function<std::string()> shareGone)
    : _Journal(journal), _Deadline(deadline), _ShareGone(std::move(shareGone)) {
  KORLogonPanelHook::Set([this](const std::string& loginAddress) { return LogOn(loginAddress); });
}

KorhostVisibleLogon::~KorhostVisibleLogon() { KORLogonPanelHook::Set({}); }

HRESULT KorhostVisibleLogon::LogOn(const std::string& loginAddress) {
  const bool again = _ClosedBefore;
  _ClosedBefore = false;
  const auto cas = KORParseUrl(loginAddress);
  if (!cas) return E_INVALIDARG;
  if (const std::string gone = _ShareGone ? _ShareGone() : std::string(); !gone.empty()) {
    _Journal.Note("no sign-in window: " + gone);
    return E_ABORT;
  }
  if (_Deadline.Passed()) {
    _TimedOut = true;
    _Journal.Note("no sign-in window: the time of " + _Deadline.Text() + " is over");
    return E_ABORT;
  }

  KORChromiumBrowser browser;
  std::string error;
  if (!browser.Start(KorhostWindowPlaces::SignIn(), {}, {}, error)) {
    KorhostFail("cannot show the sign-in window: " + error);
    return E_FAIL;
  }
  const std::string server = ServerShown(*cas);
  const std::string title = std::string("korhost: ") + (again ? "sign in again to " : "sign in to ") + server;
  const std::string note =
      again ? "You closed the sign-in window without signing in. Sign in again, or close this window to stop." : "";
  const std::string service = ServiceOf(loginAddress);
  if (!browser.AddScriptToEveryDocument(SignInScript(title, note)) || (!service.empty() && !browser.StopBefore(service)) ||
      !browser.Navigate(loginAddress)) {
    KorhostFail("the sign-in window refused the CAS page " + KORHttpJournal::MaskAddress(loginAddress));
    return E_FAIL;
  }
  browser.BringToFront();
  _Journal.Note(again ? "the sign-in window for " + server + " is shown again: sign in, or close it to stop"
                      : "the sign-in window for " + server + " is shown: sign in there");

  // The module's login is on the stack: the loop runs only the host's own work meanwhile.
  KOREventLoop::NestedTurn waiting(KOREventLoop::Main());
  auto lastLook = std::chrono::steady_clock::now();
  bool signedIn = false;
  std::string ended;
  while (!signedIn && ended.empty()) {
    KOREventLoop::Main().RunUntil([] { return false; }, kTurn);
    if (KorhostCancellableSection::CancelRequested()) {
      ended = "the sign-in was cancelled (Ctrl-C)";
    } else if (const std::string gone = _ShareGone ? _ShareGone() : std::string(); !gone.empty()) {
      ended = gone + ": the host closed the sign-in window";
    } else if (!browser.StoppedAddress().empty()) {
      signedIn = true;
    } else if (!browser.IsAlive()) {
      _ClosedBefore = !again;
      ended = "the sign-in window was closed without signing in";
    } else if (_Deadline.Passed()) {
      _TimedOut = true;
      ended = "nobody signed in within " + _Deadline.Text() + ": the host closed the sign-in window";
    } else if (std::chrono::steady_clock::now() - lastLook >= kCookieLook) {
      // A server that signs in without sending the window back to the service.
      lastLook = std::chrono::steady_clock::now();
      std::vector<KORChromiumBrowser::Cookie> cookies;
      signedIn = browser.GetCookies(cookies, std::chrono::seconds(2)) && HasTicketGrantingCookie(cookies, cas->host);
    }
  }
  if (!signedIn) {
    browser.Close();
    _Journal.Note(ended);
    return E_ABORT;
  }
  std::vector<KORChromiumBrowser::Cookie> cookies;
  browser.GetCookies(cookies, std::chrono::seconds(2));
  browser.Close();
  const int copied = CopyCookies(cookies);
  _Journal.Note("signed in to " + server + "; the sign-in window is closed");
  _Journal.Detail(std::to_string(copied) + (copied == 1 ? " cookie" : " cookies") + " copied into the shared store");
  return S_OK;
}
