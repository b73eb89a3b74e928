#include "host/app/flows/KorhostNoticeWindows.h"

#include <chrono>

#include <nlohmann/json.hpp>

#include "host/app/flows/KorhostInterrupt.h"
#include "host/app/flows/KorhostWebCalls.h"
#include "host/app/flows/KorhostWindowPlaces.h"
#include "host/frame/viewers/chromium/KORChromiumBrowser.h"
#include "host/system/KOREventLoop.h"

namespace {

constexpr unsigned kErrorStyle = 0x10000000;

// Builds the notice in the window's blank page; every text goes in as text, never as markup.
std::string NoticeScript(const KORFrmHostControls::DialogView& view) {
  const bool error = (view.style & kErrorStyle) != 0;
  const std::string heading = view.title.empty() ? std::string(error ? "Error" : "Information") : view.title;
  return "(() => {\n"
         "  const heading = " + nlohmann::json(heading).dump() + ", message = " + nlohmann::json(view.message).dump() +
         ", kind = " + nlohmann::json(error ? "error" : "information").dump() + ";\n" +
         R"(  document.title = 'korhost: ' + heading;
  const style = document.createElement('style');
  style.textContent = 'body{margin:0;font:15px sans-serif;color:#1d2330;background:#fff}' +
    'main{padding:1.2em 1.5em;border-top:6px solid #1f5fbf}main.error{border-top-color:#a02020}' +
    'h1{font-size:1.15em;margin:0 0 .7em}p{white-space:pre-wrap;margin:0 0 1.4em;line-height:1.4}' +
    '.buttons{text-align:right}button{padding:.4em 1.6em;font-size:1em;background:#1f5fbf;color:#fff;' +
    'border:1px solid #1f5fbf;border-radius:4px}main.error button{background:#a02020;border-color:#a02020}';
  document.head.appendChild(style);
  const main = document.createElement('main');
  main.className = kind;
  main.setAttribute('role', kind === 'error' ? 'alertdialog' : 'dialog');
  const h = document.createElement('h1');
  h.textContent = heading;
  const p = document.createElement('p');
  p.textContent = message;
  const buttons = document.createElement('div');
  buttons.className = 'buttons';
  const ok = document.createElement('button');
  ok.id = 'ok';
  ok.textContent = 'OK';
  ok.addEventListener('click', () => window.close());
  document.addEventListener('keydown', e => { if (e.key === 'Escape' || e.key === 'Enter') window.close(); });
  buttons.appendChild(ok);
  main.append(h, p, buttons);
  document.body.replaceChildren(main);
  ok.focus();
  return 'shown';
})())";
}

// The window starts on an empty document of its own, which may still be on its way when the
// browser answers: the notice goes into that document, not into the one it replaces.
bool WaitForOwnDocument(KORChromiumBrowser& window, std::string& state) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < limit) {
    if (window.Evaluate("location.protocol + ' ' + document.readyState", state, std::chrono::seconds(2)) &&
        state == "data: complete")
      return true;
    if (!window.IsAlive()) break;
    KOREventLoop::Main().RunUntil([] { return false; }, std::chrono::milliseconds(20));
  }
  state = "its page did not load";
  return false;
}

}  // namespace

KorhostNoticeWindows::KorhostNoticeWindows(KorhostJournal& journal, const KorhostDeadline& deadline,
                                           std::function<std::string()> shareGone)
    : _Journal(journal), _Deadline(deadline), _ShareGone(std::move(shareGone)) {}

std::string KorhostNoticeWindows::Show(const KORFrmHostControls::DialogView& view) {
  if (const std::string gone = _ShareGone ? _ShareGone() : std::string(); !gone.empty()) {
    _Journal.Note("notice not shown (" + gone + "); answered OK");
    return "OK";
  }
  if (_Deadline.Passed()) {
    _TimedOut = true;
    return "Close";
  }
  // A modal box: the host's own work goes on, the module's waits.
  KOREventLoop::NestedTurn modal(KOREventLoop::Main());
  KORChromiumBrowser window;
  std::string error, shown;
  if (!window.Start(KorhostWindowPlaces::Notice(), {}, {}, error) || !WaitForOwnDocument(window, shown) ||
      !window.Evaluate(NoticeScript(view), shown, std::chrono::seconds(10)) || shown != "shown") {
    KorhostFail("cannot show the notice in a window (" + (error.empty() ? shown : error) + "); it was answered OK");
    return "OK";
  }
  window.BringToFront();
  _Journal.Note("the notice is shown in its window: click OK there");
  while (window.IsAlive()) {
    KOREventLoop::Main().RunUntil([&] { return !window.IsAlive(); }, std::chrono::milliseconds(100));
    if (_Deadline.Passed()) {
      _TimedOut = true;
      window.Close();
      _Journal.Note("the notice was not answered within " + _Deadline.Text() + "; the host closed it");
      return "Close";
    }
    if (KorhostCancellableSection::CancelRequested()) {
      window.Close();
      return "Close";
    }
  }
  window.Close();
  return "OK";
}
