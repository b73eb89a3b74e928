// How the browser's events become the panel's events: notifications from the page, failed
// loads and the end of the page.
#include "host/frame/viewers/chromium/KORChromiumBrowserImpl.h"

#include "host/system/KOREventLoop.h"
#include "host/web/KORHttpJournal.h"

namespace F = KORDevToolsFields;
using nlohmann::json;

namespace {

// The notification's name (the text before "=") for the journal; the payload is not shown.
std::string NotificationLabel(const std::string& bytes) {
  constexpr std::size_t kLongest = 64;
  // Without "=", find gives npos and the minimum cuts the text at 64 characters; "saved=17" gives
  // "saved".
  std::string name = bytes.substr(0, std::min(bytes.find('='), kLongest));
  // Control characters become "?", so a page cannot break a journal line in two. The cast keeps
  // bytes from 0x80 up: as a signed char they would be negative and count as below 0x20.
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return name;
}

// The full name, not cut or cleaned like the label, because Post finds it again in waitingNames by
// this exact text. Without "=" it is the whole payload.
std::string NotificationName(const std::string& bytes) { return bytes.substr(0, bytes.find('=')); }

}  // namespace

// Returns a copy made under the lock, so callers send to the pipe without holding the mutex.
std::string KORChromiumBrowser::Impl::Session() const {
  std::lock_guard lock(mutex);
  return sessionId;
}

void KORChromiumBrowser::Impl::Journal(const std::string& line) {
  auto target = delivery;
  if (!target || !target->journal) return;
  // The caller's thread is the interactive thread; only the reader's lines travel by the loop.
  if (!KORDevToolsPipe::OnReaderThread()) {
    if (target->open) target->journal(line);
    return;
  }
  // The lambda holds the delivery and not this object. Whether the delivery is open is asked when
  // the loop runs the line, so one queued before a close is dropped.
  KOREventLoop::Main().PostHostWork([target, line] {
    if (target->open) target->journal(line);
  });
}

// Hands the event to the main loop. A notification is counted as waiting from here until the loop
// takes it up, and OnBindingCalled reads these counts to decide whether to accept another.
void KORChromiumBrowser::Impl::Post(EventKind kind, std::string bytes, std::string detail) {
  auto target = delivery;
  if (!target || !target->events) return;
  const bool notification = kind == EventKind::Notification;
  // Size and name are taken now because the bytes are moved into the event below; the lambda needs
  // the same size to undo the count.
  const std::size_t size = bytes.size();
  std::string name = notification ? NotificationName(bytes) : std::string();
  if (notification) {
    // Counted before the post: the loop may run the lambda at once, and its decrement must not
    // come first.
    ++target->waitingNotifications;
    target->waitingNotificationBytes += size;
    std::lock_guard lock(target->namesMutex);
    target->waitingNames.insert(name);
  }
  KOREventLoop::Main().Post([target, notification, size, name = std::move(name),
                             event = Event{kind, std::move(bytes), std::move(detail)}] {
    // The counts are given back even when the delivery has closed, and before the handler runs, so
    // the notification being handled no longer counts as waiting.
    if (notification) {
      --target->waitingNotifications;
      target->waitingNotificationBytes -= size;
      std::lock_guard lock(target->namesMutex);
      // Erasing by iterator takes out one entry; erasing by name would take out every equal one.
      if (const auto it = target->waitingNames.find(name); it != target->waitingNames.end())
        target->waitingNames.erase(it);
    }
    if (target->open) target->events(event);
    // A closed delivery means the browser closed meanwhile (perhaps by the handler itself).
    if (notification && target->open && target->handled) target->handled();
  });
}

void KORChromiumBrowser::Impl::TellNotificationHandled() {
  if (!pipe || pipe->IsClosed() || panelClosed) return;
  pipe->Send("Runtime.evaluate", {{"expression", kHandledScript}}, Session());
}

void KORChromiumBrowser::Impl::PanelClosed(const std::string& why) {
  // The first reason wins. After a window.close() the target is closed too, and a later "the page
  // was closed" must not make a second event.
  if (panelClosed.exchange(true)) return;
  Journal("browser page closed: " + why);
  Post(EventKind::PanelClosed, {}, why);
}

void KORChromiumBrowser::Impl::NavigationFailed(std::uint64_t navigationNumber, const std::string& address,
                                                const std::string& why) {
  {
    // The test and the mark happen under one lock, so two failures of the same navigation cannot
    // both pass. A failure numbered 4 is ignored once navigation is 5.
    std::lock_guard lock(mutex);
    // Chromium's error page reloads itself; one failed Navigate is one event.
    if (navigationNumber != navigation || navigationFailed) return;
    navigationFailed = true;
  }
  Journal("page failed to load: " + KORHttpJournal::MaskAddress(address) + ": " + why);
  Post(EventKind::NavigationError, {}, why);
}

void KORChromiumBrowser::Impl::OnEvent(const std::string& method, const json& params, const std::string& eventSession) {
  {
    std::lock_guard lock(mutex);
    // An event without a session passes, since browser-wide events such as those about targets can
    // come without one.
    if (!eventSession.empty() && eventSession != sessionId) return;  // not our page
  }
  if (method == "Runtime.bindingCalled") {
    OnBindingCalled(params);
  } else if (method == "Runtime.executionContextCreated") {
    origin.ContextCreated(F::Object(params, "context"));
  } else if (method == "Runtime.executionContextDestroyed") {
    origin.ContextDestroyed(F::Number(params, "executionContextId", -1));
  } else if (method == "Runtime.executionContextsCleared") {
    origin.ContextsCleared();
  } else if (method == "Page.frameNavigated") {
    const json& frame = F::Object(params, "frame");
    // Only a frame without a parent is the main frame; a navigating sub-frame must not take its
    // place.
    if (!F::Has(frame, "parentId")) origin.SetMainFrame(F::String(frame, "id"));
  } else if (method == "Browser.downloadWillBegin" || method == "Browser.downloadProgress") {
    OnDownload(params);
  } else if (method == "Network.responseReceived") {
    OnDocumentResponse(params);
  } else if (method == "Fetch.requestPaused") {
    OnRequestPaused(params, eventSession);
  } else if (method == "Inspector.targetCrashed") {
    PanelClosed("the page crashed");
  } else if (method == "Inspector.detached") {
    PanelClosed("the browser let go of the page (" + F::String(params, "reason") + ")");
  } else if (method == "Target.targetDestroyed" || method == "Target.detachedFromTarget") {
    // Each of the two events names the page by a different id. An empty id of ours means no page
    // is known yet, and must not match an event that lacks the field.
    std::string ours;
    {
      std::lock_guard lock(mutex);
      ours = method == "Target.targetDestroyed" ? targetId : sessionId;
    }
    const char* key = method == "Target.targetDestroyed" ? "targetId" : "sessionId";
    if (!ours.empty() && F::String(params, key) == ours) PanelClosed("the page was closed");
  }
}

void KORChromiumBrowser::Impl::OnDownload(const json& params) {
  // The browser refuses every download; the journal tells what the page tried.
  if (F::Has(params, "url")) {
    // Both download events arrive here without their method name, so the fields tell them apart: a
    // url marks the start, a state the progress.
    Journal("download refused: " + KORHttpJournal::MaskAddress(F::String(params, "url")));
  } else if (F::String(params, "state") == "canceled") {
    Journal("download cancelled");
  }
}

void KORChromiumBrowser::Impl::OnBindingCalled(const json& params) {
  if (F::String(params, "name") == kCloseBinding) {
    // The page's window.close(): heard from the page itself, not from a frame inside it.
    const std::string refusal = origin.MainFrameRefusal(F::Number(params, "executionContextId", -1));
    if (!refusal.empty()) {
      Journal("close request dropped: " + refusal);
      return;
    }
    // Told before the target is closed, so that this reason is the one reported and not the
    // destruction that follows.
    PanelClosed("the page closed its window");
    // The page goes as it asked: it runs no more script behind the closed panel.
    std::string target;
    {
      std::lock_guard lock(mutex);
      target = targetId;
    }
    if (pipe && !target.empty()) pipe->Send("Target.closeTarget", {{"targetId", target}});
    return;
  }
  if (F::String(params, "name") != options.bindingName) return;
  std::string payload = F::String(params, "payload");
  const std::string refusal = origin.Refusal(F::Number(params, "executionContextId", -1));
  if (!refusal.empty()) {
    Journal("page notification dropped: " + refusal);
    return;
  }
  auto target = delivery;
  if (!target || !target->events) return;
  const int waiting = target->waitingNotifications.load();
  // The byte limit applies only while something is waiting, so a single payload larger than the
  // limit still gets through on an empty queue.
  if (waiting >= kMaxWaitingNotifications ||
      (waiting > 0 && target->waitingNotificationBytes.load() + payload.size() > kMaxWaitingNotificationBytes)) {
    // Only the first drop of a run is journaled; the next accepted notification clears the flag,
    // so a later run is journaled again.
    if (!target->droppingNotifications.exchange(true))
      Journal("page notifications dropped: " + std::to_string(waiting) +
              " are still waiting for the host, the page sends faster than it can be served");
    return;
  }
  target->droppingNotifications = false;
  // Journaled before the post, which moves the payload away.
  Journal("page notification " + NotificationLabel(payload) + " (" + std::to_string(payload.size()) + " bytes)");
  Post(EventKind::Notification, std::move(payload), {});
}

void KORChromiumBrowser::Impl::OnDocumentResponse(const json& params) {
  // Only the main frame's own document counts: a missing image or a failing sub-frame does not
  // fail the panel.
  if (F::String(params, "type") != "Document" || F::String(params, "frameId") != origin.MainFrame()) return;
  const json& response = F::Object(params, "response");
  const double status = F::Number(response, "status");
  if (status < 400) return;
  std::uint64_t current;
  {
    // NavigationFailed takes this mutex itself, so the number is copied out and the lock released
    // first.
    std::lock_guard lock(mutex);
    current = navigation;
  }
  std::string why = "HTTP " + std::to_string(static_cast<long>(status));
  // HTTP/2 carries no status text, so the reason may be just "HTTP 404" instead of "HTTP 404 Not
  // Found".
  const std::string text = F::String(response, "statusText");
  if (!text.empty()) why += " " + text;
  NavigationFailed(current, F::String(response, "url"), why);
}

// A paused request waits until it is answered, so each one with an id is either failed or
// continued, in the session that reported it.
void KORChromiumBrowser::Impl::OnRequestPaused(const json& params, const std::string& eventSession) {
  const std::string id = F::String(params, "requestId");
  const std::string address = F::String(F::Object(params, "request"), "url");
  bool stop = false;
  {
    std::lock_guard lock(mutex);
    // An empty prefix would match every address, so it stops nothing. With the prefix "abc",
    // "abcd" is stopped and "ab" goes on.
    stop = !stopPrefix.empty() && address.compare(0, stopPrefix.size(), stopPrefix) == 0;
    // Keeps the first stopped address; later matches are stopped too but do not replace it.
    if (stop && stoppedAddress.empty()) stoppedAddress = address;
  }
  if (!pipe || id.empty()) return;
  // The address may carry a ticket: it is kept for the host, never journaled.
  if (stop) pipe->Send("Fetch.failRequest", {{"requestId", id}, {"errorReason", "Aborted"}}, eventSession);
  else pipe->Send("Fetch.continueRequest", {{"requestId", id}}, eventSession);
}
