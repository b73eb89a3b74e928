#include "host/frame/viewers/chromium/KORChromiumBrowser.h"

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <system_error>
#include <thread>

#include <LUMPublishCommon/platform/KORSysFiles.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>

#include "host/frame/viewers/chromium/KORBase64.h"
#include "host/frame/viewers/chromium/KORChromiumBrowserImpl.h"
#include "host/system/KORWorkStop.h"

namespace F = KORDevToolsFields;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

// Bounds the commands whose caller gives no limit of its own, such as Screenshot and SetCookie.
constexpr std::chrono::milliseconds kAnswerLimit{20000};
constexpr std::chrono::milliseconds kGracefulExit{3000};

// A write to the pipe of a browser that just died must fail with EPIPE, not end the host.
void IgnoreSigpipe() {
  // The setting belongs to the whole process, so only the default action is replaced; a handler
  // that other code installed stays.
  struct sigaction current {};
  if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) ::signal(SIGPIPE, SIG_IGN);
}

// The time left, but at least 1 ms: a deadline passed 5 ms ago gives 1, not -5, so a late call
// still has a valid limit and ends as a timeout.
std::chrono::milliseconds Left(Clock::time_point deadline) {
  return std::max(std::chrono::milliseconds(1),
                  std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
}

// Addresses the panel may show: web pages and the blank page. A javascript: address would run in
// the page shown before it, binding included; a file: address would show (and run) what is on
// the disk, such as a file a page had saved there.
bool IsShowableAddress(const std::string& address) {
  // The scheme is compared in lower case, so "HTTPS:" passes, while the blank page must match
  // exactly: "about:blank#a" is refused, and so is an address without a colon.
  const std::size_t colon = address.find(':');
  if (colon == std::string::npos) return false;
  std::string scheme = address.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  return scheme == "http" || scheme == "https" || address == "about:blank";
}

// Takes the exception's own description first, then the general text, then a fixed phrase, so the
// message is not empty even when the page threw something without a description.
std::string ExceptionText(const json& details) {
  const json& exception = F::Object(details, "exception");
  std::string text = F::String(exception, "description");
  if (text.empty()) text = F::String(details, "text");
  return text.empty() ? "the script failed" : text;
}

// The name the page calls to notify the host; the options leave it empty for the usual one.
std::string BindingNameOf(const KORChromiumBrowser::Options& options) {
  return options.bindingName.empty() ? "korHostNotify" : options.bindingName;
}

}  // namespace

KORChromiumBrowser::KORChromiumBrowser() : _Impl(std::make_unique<Impl>()) {}

KORChromiumBrowser::~KORChromiumBrowser() { Close(); }

// Returns once the process and its pipe exist, without waiting for the browser to answer, so a
// host can launch early and call Start later. A browser that is still there from before is closed
// first.
bool KORChromiumBrowser::Launch(const Options& options, std::string& error) {
  Close();
  IgnoreSigpipe();
  Impl& d = *_Impl;
  d.options = options;
  // Stored with the usual name filled in, because IsLaunchedFor compares filled-in names: an empty
  // name and "korHostNotify" count as the same option.
  d.options.bindingName = BindingNameOf(options);
  // The sinks come with Start; until then nothing is delivered.
  d.delivery = std::make_shared<Impl::Delivery>();
  d.panelClosed = false;
  d.answered = false;
  {
    std::lock_guard lock(d.mutex);
    // Nothing of the browser before may carry over: an old session id would address a page that is
    // gone, and an old stopped address would look like a new one.
    d.targetId.clear();
    d.sessionId.clear();
    d.navigation = 0;
    d.navigationFailed = false;
    d.stopPrefix.clear();
    d.stoppedAddress.clear();
  }
  d.origin.Reset();
  // Start reports its time from this moment, so the time a browser spent starting ahead is counted
  // too.
  d.launched = Clock::now();

  KORChromiumProcess::Launch launch{options.executable, options.visible, options.width, options.height,
                                    options.appWindow, options.x, options.y};
  if (!d.process.Start(launch, error)) return false;
  KORDevToolsPipe::Handlers handlers;
  // The handlers refer to the Impl, so the pipe must not outlive it; the destructor calls Close,
  // which drops the pipe through Forget.
  handlers.event = [&d](const std::string& method, const json& params, const std::string& session) {
    d.OnEvent(method, params, session);
  };
  handlers.dropped = [&d](const std::string& why) { d.Journal("browser message dropped: " + why); };
  handlers.closed = [&d] { d.PanelClosed("the browser ended"); };
  // The process already runs at this point, so when the reading thread cannot be made, Close has
  // to stop it.
  try {
    d.pipe = std::make_unique<KORDevToolsPipe>(d.process.CommandFd(), d.process.EventFd(), std::move(handlers));
  } catch (const std::system_error& e) {
    error = std::string("the host could not start the thread that reads the browser (") + e.what() +
            "); close other programs and try again";
    Close();
    return false;
  }
  return true;
}

// True only for a browser that was launched, is still running and has not been through Start yet.
// Every option that shaped the launch must match; startLimit is left out because it bounds only
// Start. After a successful Start the answer is false, so a second Start launches a new browser.
bool KORChromiumBrowser::IsLaunchedFor(const Options& options) const {
  const Impl& d = *_Impl;
  return d.pipe && !d.pipe->IsClosed() && !d.answered && d.process.IsRunning() &&
         d.options.executable == options.executable && d.options.visible == options.visible &&
         d.options.width == options.width && d.options.height == options.height &&
         d.options.appWindow == options.appWindow && d.options.x == options.x && d.options.y == options.y &&
         d.options.bindingName == BindingNameOf(options);
}

bool KORChromiumBrowser::Start(const Options& options, EventSink events, JournalSink journal, std::string& error) {
  Impl& d = *_Impl;
  // A browser launched ahead for these options has been starting while the host did other work.
  if (!IsLaunchedFor(options) && !Launch(options, error)) {
    if (journal) journal("browser not started: " + error);
    return false;
  }
  d.delivery->events = std::move(events);
  d.delivery->journal = std::move(journal);
  d.delivery->handled = [&d] { d.TellNotificationHandled(); };
  const auto started = d.launched;
  const auto deadline = Clock::now() + options.startLimit;

  auto fail = [&](const std::string& step, const KORDevToolsPipe::Reply& reply) {
    if (d.pipe->IsClosed()) d.process.WaitForExit(std::chrono::milliseconds(500));
    const std::string tail = d.process.StderrTail();
    if (d.pipe->IsClosed() || !d.process.IsRunning()) {
      error = d.process.Program() + " exited at start-up: " + (tail.empty() ? std::string("it wrote nothing") : tail);
    } else {
      const std::string what = reply.timedOut
                                   ? "did not answer within " + KORDevToolsLimitText(options.startLimit) + " of starting"
                                   : "did not start (" + step + ": " + reply.error + ")";
      error = d.process.Program() + " " + what + "; check that `" + d.process.Program() + " --headless --version` works" +
              (tail.empty() ? "" : ". Its last words: " + tail);
    }
    d.Journal("browser not started: " + error);
    Close();
    return false;
  };

  // A host asked to stop (Ctrl-C) does not wait for a browser still starting.
  auto call = [&](const std::string& method, json params, const std::string& session) {
    return d.pipe->Call(method, std::move(params), session, Left(deadline), [] { return KORWorkStop::Requested(); });
  };
  // A page must not write to the disk: every download of the browser is refused (and told).
  auto reply = call("Browser.setDownloadBehavior", {{"behavior", "deny"}, {"eventsEnabled", true}}, {});
  if (!reply.ok) return fail("refusing downloads", reply);
  reply = call("Target.setDiscoverTargets", {{"discover", true}}, {});
  if (!reply.ok) return fail("discovering the page", reply);

  // The page of about:blank exists as soon as the browser answers, but give it the same bound.
  std::string target;
  while (target.empty()) {
    reply = call("Target.getTargets", json::object(), {});
    if (!reply.ok) return fail("listing the pages", reply);
    const auto infos = reply.result.find("targetInfos");
    if (infos != reply.result.end() && infos->is_array())
      for (const json& info : *infos)
        if (F::String(info, "type") == "page") {
          target = F::String(info, "targetId");
          break;
        }
    if (target.empty()) {
      if (Clock::now() >= deadline) {
        reply.error = "no page appeared";
        return fail("finding the page", reply);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  reply = call("Target.attachToTarget", {{"targetId", target}, {"flatten", true}}, {});
  const std::string session = F::String(reply.result, "sessionId");
  if (!reply.ok || session.empty()) return fail("attaching to the page", reply);
  {
    std::lock_guard lock(d.mutex);
    d.targetId = target;
    d.sessionId = session;
  }
  // Runtime first, so the binding's contexts are known before it is added; the binding then
  // stays in every document the page loads.
  // The browser refuses window.close() to a page with history, so the page's own close request
  // is taken before the browser sees it and told to the host as the end of the panel.
  const std::string closeRequest = "(() => { const ask = window." + std::string(Impl::kCloseBinding) +
                                   "; if (typeof ask === 'function') window.close = () => { ask(''); }; })();";
  const std::pair<const char*, json> setup[] = {
      {"Runtime.enable", json::object()},
      {"Runtime.addBinding", {{"name", d.options.bindingName}}},
      {"Runtime.addBinding", {{"name", Impl::kCloseBinding}}},
      {"Page.enable", json::object()},
      {"Page.addScriptToEvaluateOnNewDocument", {{"source", closeRequest}}},
      {"Network.enable", json::object()},
  };
  for (const auto& [method, params] : setup) {
    reply = call(method, params, session);
    if (!reply.ok) return fail(method, reply);
  }
  if (!options.visible) {
    // A headless window holds the browser's own frame around the page; the panel's size is the page's.
    reply = call("Emulation.setDeviceMetricsOverride",
                 {{"width", options.width}, {"height", options.height}, {"deviceScaleFactor", 1}, {"mobile", false}},
                 session);
    if (!reply.ok) return fail("sizing the page", reply);
  }
  reply = call("Page.getFrameTree", json::object(), session);
  if (!reply.ok) return fail("reading the page's frames", reply);
  d.origin.SetMainFrame(F::String(F::Object(F::Object(reply.result, "frameTree"), "frame"), "id"));

  d.answered = true;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
  d.Journal("browser started (" + std::string(options.visible ? "window" : "headless") + ", " + d.process.Program() +
            ", process " + std::to_string(d.process.Pid()) + ", " + d.process.RunsAs() + ", " + std::to_string(ms) +
            " ms)");
  return true;
}

// Returns as soon as the command is sent. The number ties a late failure to its own address: if a
// second address makes the count 2, an error for the first still arrives as number 1.
bool KORChromiumBrowser::Navigate(const std::string& address) {
  Impl& d = *_Impl;
  if (!d.pipe || d.pipe->IsClosed()) return false;
  const std::string shown = address.empty() ? "about:blank" : address;
  std::uint64_t number;
  {
    std::lock_guard lock(d.mutex);
    number = ++d.navigation;
    d.navigationFailed = false;
  }
  // Set before the command goes out, so that the first events of the new page already find its
  // address.
  d.origin.SetAddress(shown);
  if (!IsShowableAddress(shown)) {
    // Nothing is sent for such an address; the failure is reported under its number, as one from
    // the browser would be.
    d.NavigationFailed(number, shown, "the address is not one a web page can be shown from");
    return false;
  }
  return d.pipe->Send("Page.navigate", {{"url", shown}}, d.Session(), [&d, number, shown](const KORDevToolsPipe::Reply& r) {
    if (!r.ok) return;  // the browser is gone; PanelClosed tells it
    // The browser answers the command as done even when the page could not be reached; the failure
    // shows only in errorText.
    const std::string why = F::String(r.result, "errorText");
    if (!why.empty()) d.NavigationFailed(number, shown, why);
  });
}

// The caller learns only whether the script was sent; an exception in it goes to the journal. The
// pipe is checked before the empty script, so a browser that has ended gives false in either case.
bool KORChromiumBrowser::ExecuteJavaScript(const std::string& script) {
  Impl& d = *_Impl;
  if (!d.pipe || d.pipe->IsClosed()) return false;
  if (script.empty()) return true;  // nothing to run
  return d.pipe->Send("Runtime.evaluate", {{"expression", script}}, d.Session(), [&d](const KORDevToolsPipe::Reply& r) {
    if (r.ok && F::Has(r.result, "exceptionDetails"))
      d.Journal("script in the page failed: " + ExceptionText(F::Object(r.result, "exceptionDetails")));
  });
}

// Waits for the script, and for the promise if it returns one, up to the limit. On true, result is
// the value; on false it is the reason.
bool KORChromiumBrowser::Evaluate(const std::string& script, std::string& result, std::chrono::milliseconds limit) {
  Impl& d = *_Impl;
  result.clear();
  if (!d.pipe || d.pipe->IsClosed()) {
    result = "the browser is not running";
    return false;
  }
  // A page that has ended answers nothing more; its browser may still run.
  if (d.panelClosed) {
    result = "the page has closed";
    return false;
  }
  const auto reply = d.pipe->Call(
      "Runtime.evaluate", {{"expression", script}, {"returnByValue", true}, {"awaitPromise", true}}, d.Session(), limit);
  if (!reply.ok) {
    result = reply.error;
    return false;
  }
  // A script that threw still gets an ok reply, so the exception has to be looked for separately.
  if (F::Has(reply.result, "exceptionDetails")) {
    result = ExceptionText(F::Object(reply.result, "exceptionDetails"));
    return false;
  }
  const json& value = F::Object(reply.result, "result");
  const auto it = value.find("value");
  if (it == value.end()) return true;  // undefined
  // A string comes back as it is, anything else as JSON text: 42 gives "42" and an object {"a":1}.
  // An empty string and undefined both give an empty result. Broken UTF-8 is replaced, since dump
  // would throw on it by default.
  result = it->is_string() ? it->get_ref<const std::string&>() : it->dump(-1, ' ', false, json::error_handler_t::replace);
  return true;
}

bool KORChromiumBrowser::Screenshot(const std::string& pngPath, std::string& error) {
  Impl& d = *_Impl;
  if (!d.pipe || d.pipe->IsClosed()) {
    error = "the browser is not running";
    return false;
  }
  const auto reply = d.pipe->Call("Page.captureScreenshot", {{"format", "png"}}, d.Session(), kAnswerLimit);
  if (!reply.ok) {
    error = "no screenshot: " + reply.error;
    return false;
  }
  const auto png = KORDecodeBase64(F::String(reply.result, "data"));
  if (!png || png->empty()) {
    error = "no screenshot: the browser's image could not be read";
    return false;
  }
  // Stays null when the open fails, so the close below is skipped.
  KORFileHandle file = nullptr;
  std::size_t written = 0;
  const bool ok = KORFOpen(KORUnicodeString(std::string_view(pngPath)), "wb", &file) >= 0 &&
                  KORFWrite(file, png->data(), png->size(), &written) >= 0 && written == png->size();
  // Buffered bytes may reach the disk only at the close, so a failed close counts as nothing
  // written.
  if (file && KORFClose(file) < 0) written = 0;
  if (!ok || written != png->size()) {
    error = "cannot write the screenshot to " + pngPath + ": check that its folder exists and is writable";
    return false;
  }
  d.Journal("screenshot saved: " + pngPath);
  return true;
}

// False means that the browser could not be asked or gave no list; true with an empty list means
// that it has no cookies. The call names no session because it goes to the browser, not to the
// page.
bool KORChromiumBrowser::GetCookies(std::vector<Cookie>& out, std::chrono::milliseconds limit) {
  Impl& d = *_Impl;
  out.clear();
  if (!d.pipe || d.pipe->IsClosed()) return false;
  // The browser's whole store: a login spans the CAS host and the community host.
  const auto reply = d.pipe->Call("Storage.getCookies", json::object(), {}, limit);
  if (!reply.ok) return false;
  const auto cookies = reply.result.find("cookies");
  if (cookies == reply.result.end() || !cookies->is_array()) return false;
  for (const json& c : *cookies) {
    Cookie cookie;
    cookie.name = F::String(c, "name");
    cookie.value = F::String(c, "value");
    cookie.domain = F::String(c, "domain");
    cookie.path = F::String(c, "path");
    cookie.secure = F::Bool(c, "secure");
    cookie.httpOnly = F::Bool(c, "httpOnly");
    // Session cookies and those without a date get -1. SetCookie sends only a positive date, so a
    // cookie read here and set again stays a session cookie.
    cookie.expires = F::Bool(c, "session") ? -1 : F::Number(c, "expires", -1);
    if (!cookie.name.empty()) out.push_back(std::move(cookie));
  }
  return true;
}

// Needs a name and a domain, as no address is sent from which the browser could take the domain.
// An empty path becomes "/".
bool KORChromiumBrowser::SetCookie(const Cookie& cookie) {
  Impl& d = *_Impl;
  if (!d.pipe || d.pipe->IsClosed() || cookie.name.empty() || cookie.domain.empty()) return false;
  json params = {{"name", cookie.name},     {"value", cookie.value},   {"domain", cookie.domain},
                 {"path", cookie.path.empty() ? "/" : cookie.path}, {"secure", cookie.secure},
                 {"httpOnly", cookie.httpOnly}};
  if (cookie.expires > 0) params["expires"] = cookie.expires;
  const auto reply = d.pipe->Call("Network.setCookie", std::move(params), d.Session(), kAnswerLimit);
  // A reply that does not mention success counts as success.
  return reply.ok && F::Bool(reply.result, "success", true);
}

// The script runs from the next document on, not in the one already shown. Its world is separate:
// it sees the page's elements, but neither side sees the other's variables.
bool KORChromiumBrowser::AddScriptToEveryDocument(const std::string& script) {
  Impl& d = *_Impl;
  if (!d.pipe || d.pipe->IsClosed()) return false;
  return d.pipe
      ->Call("Page.addScriptToEvaluateOnNewDocument", {{"source", script}, {"worldName", "host"}}, d.Session(),
             kAnswerLimit)
      .ok;
}

// Has the browser pause requests whose address begins with the prefix, before they are sent. An
// empty prefix is refused because its pattern would be "*", which matches every request.
bool KORChromiumBrowser::StopBefore(const std::string& prefix) {
  Impl& d = *_Impl;
  if (!d.pipe || d.pipe->IsClosed() || prefix.empty()) return false;
  {
    std::lock_guard lock(d.mutex);
    // Stored before the browser is told, so that the first paused request already finds the
    // prefix.
    d.stopPrefix = prefix;
  }
  // The pattern's own wildcards in the address are taken literally.
  std::string pattern;
  // For example "/a?b" becomes "/a\?b*": the question mark is literal and only the final star is a
  // wildcard.
  for (const char c : prefix) {
    if (c == '*' || c == '?' || c == '\\') pattern += '\\';
    pattern += c;
  }
  pattern += '*';
  return d.pipe->Call("Fetch.enable", {{"patterns", json::array({{{"urlPattern", pattern}, {"requestStage", "Request"}}})}},
                      d.Session(), kAnswerLimit)
      .ok;
}

std::string KORChromiumBrowser::StoppedAddress() const {
  std::lock_guard lock(_Impl->mutex);
  return _Impl->stoppedAddress;
}

// The names have a mutex of their own, apart from the Impl's. The local copy keeps the delivery in
// existence during the look-up, and before the first Launch there is none.
bool KORChromiumBrowser::HasWaitingNotification(const std::string& name) const {
  const auto target = _Impl->delivery;
  if (!target) return false;
  std::lock_guard lock(target->namesMutex);
  return target->waitingNames.count(name) > 0;
}

bool KORChromiumBrowser::BringToFront() {
  Impl& d = *_Impl;
  if (!d.pipe || d.pipe->IsClosed()) return false;
  return d.pipe->Call("Page.bringToFront", json::object(), d.Session(), kAnswerLimit).ok;
}

// Stricter than the pipe check of the commands: a page can close while its browser still runs, and
// then this is false.
bool KORChromiumBrowser::IsAlive() const {
  const Impl& d = *_Impl;
  return d.pipe && !d.pipe->IsClosed() && !d.panelClosed && d.process.IsRunning();
}

pid_t KORChromiumBrowser::ProcessId() const { return _Impl->process.Pid(); }

std::string KORChromiumBrowser::ProfileDirectory() const { return _Impl->process.ProfileDirectory(); }

// The pipe goes before the mutex is taken: ending it under the lock could hang on a handler that
// is itself waiting for the mutex.
void KORChromiumBrowser::Impl::Forget() {
  pipe.reset();
  answered = false;
  std::lock_guard lock(mutex);
  targetId.clear();
  sessionId.clear();
}

// The quick way out when the host ends: unlike Close, it neither asks the browser to end nor gives
// it time for that.
void KORChromiumBrowser::CloseForExit() {
  Impl& d = *_Impl;
  if (!d.pipe && d.process.Pid() <= 0) return;
  // Closed before the pipe and the process are stopped, so the end caused here comes after the
  // delivery has ended.
  if (d.delivery) d.delivery->open = false;
  if (d.pipe) d.pipe->Stop();
  d.process.StopForExit();
  d.Forget();
}

void KORChromiumBrowser::CloseNow() {
  Impl& d = *_Impl;
  if (!d.pipe && d.process.Pid() <= 0) return;
  if (d.delivery) d.delivery->open = false;
  if (d.pipe) d.pipe->Stop();
  d.process.Stop(std::chrono::milliseconds(0));
  d.Forget();
}

// Can be called again or before any launch, and then returns at once; Launch and the destructor
// rely on that.
void KORChromiumBrowser::Close() {
  Impl& d = *_Impl;
  // Either one is enough to go on: when Launch could not make the pipe, there is still a process
  // to stop.
  if (!d.pipe && d.process.Pid() <= 0) return;
  const bool wasRunning = d.pipe && !d.pipe->IsClosed();
  if (d.delivery) d.delivery->open = false;
  // The profile is thrown away: a browser that does not end at once is not waited for.
  const bool asked = wasRunning && d.answered && d.pipe->Send("Browser.close", json::object());
  // Only a browser that finished Start and took the request gets this time to end by itself; any
  // other goes straight to being stopped.
  if (asked) d.process.WaitForExit(kGracefulExit);
  if (d.pipe) d.pipe->Stop();  // before the process closes the descriptors the reader polls
  d.process.Stop();
  d.Forget();
}
