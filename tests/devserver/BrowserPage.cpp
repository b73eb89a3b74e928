/*
 * Drives a Chromium page over the DevTools protocol: JSON messages, each ended by a zero byte,
 * travel over two descriptors that the launcher owns. A command gets a number when sent. Incoming
 * bytes are split into one shared queue, from which the waiting methods take the reply or event
 * they want and leave the rest for later calls. The constructor must attach to a page first,
 * because session commands carry the session id it obtains; while that id is empty the page counts
 * as not ready.
 */
#include "tests/devserver/BrowserPage.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <vector>

namespace devserver_test {

namespace {
using nlohmann::json;

// Bounds every wait for the browser; generous, as the machine may be busy. Not a timing check.
constexpr auto kPatience = std::chrono::seconds(30);
// Used both to create the binding and to pick its calls out of the events, so the two stay in
// step.
constexpr const char* kBinding = "korHostNotify";

}  // namespace

BrowserPage::BrowserPage(bool withHostBinding, bool withWebGL) {
  signal(SIGPIPE, SIG_IGN);  // a dead browser must give a write error, not end the tests
  std::string error;
  KORChromiumProcess::Launch launch;
  launch.webgl = withWebGL;
  // After a failed start the descriptors stay -1 and the session id empty, so ready() is false and
  // the destructor sends nothing.
  if (!_Process.Start(launch, error)) return;
  _Pid = _Process.Pid();
  _ToBrowser = _Process.CommandFd();
  _FromBrowser = _Process.EventFd();

  std::string targetId;
  // The browser may not list a page at once, so the targets are asked for again every 20 ms within
  // the bound. With several pages the last one listed is taken.
  for (auto deadline = Clock::now() + kPatience; targetId.empty() && Clock::now() < deadline;) {
    auto targets = awaitReply(send("Target.getTargets", json::object(), false));
    if (!targets) return;
    for (const auto& t : (*targets)["targetInfos"])
      if (t.value("type", "") == "page") targetId = t.value("targetId", "");
    if (targetId.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  auto attached = awaitReply(send("Target.attachToTarget", {{"targetId", targetId}, {"flatten", true}}, false));
  if (!attached) return;
  _Session = attached->value("sessionId", "");
  // The first failure skips the remaining commands. Page.enable is needed for the load event that
  // navigate waits for.
  bool ok = awaitReply(send("Runtime.enable", json::object())).has_value() &&
            (!withHostBinding || awaitReply(send("Runtime.addBinding", {{"name", kBinding}})).has_value()) &&
            awaitReply(send("Page.enable", json::object())).has_value();
  if (!ok) _Session.clear();
}

BrowserPage::~BrowserPage() {
  if (_Pid > 0 && _ToBrowser >= 0) send("Browser.close", json::object(), false);
  _Process.WaitForExit(std::chrono::seconds(10));
  _Process.Stop();  // ends what is left of its group, closes the pipe, removes the profile
}

int BrowserPage::send(const std::string& method, const json& params, bool onSession) {
  int id = _NextId++;
  json message = {{"id", id}, {"method", method}, {"params", params}};
  if (onSession) message["sessionId"] = _Session;
  // Invalid UTF-8 is replaced instead of throwing. JSON escapes control characters, so the zero
  // byte added next can only be the end of the message.
  std::string text = message.dump(-1, ' ', false, json::error_handler_t::replace);
  text.push_back('\0');
  for (size_t written = 0; written < text.size();) {
    ssize_t n = write(_ToBrowser, text.data() + written, text.size() - written);
    // A full pipe is waited on until it drains; a stall longer than the bound gives -1, which
    // awaitReply turns into no answer without waiting.
    if (n < 0 && errno == EAGAIN) {  // the launcher's end does not block
      pollfd out{_ToBrowser, POLLOUT, 0};
      if (poll(&out, 1, static_cast<int>(std::chrono::milliseconds(kPatience).count())) <= 0) return -1;
      continue;
    }
    if (n <= 0) return -1;
    written += static_cast<size_t>(n);
  }
  return id;
}

bool BrowserPage::readMessages(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  pollfd in{_FromBrowser, POLLIN, 0};
  if (left <= 0 || poll(&in, 1, static_cast<int>(left)) <= 0) return false;
  // One read may end in the middle of a message, so true means only that bytes came; callers
  // search the queue again and loop.
  char chunk[65536];
  ssize_t n = read(_FromBrowser, chunk, sizeof chunk);
  if (n <= 0) return false;
  _Buffer.append(chunk, static_cast<size_t>(n));
  // A buffer holding A, zero, B, zero, C yields messages A and B and keeps C until its remaining
  // bytes arrive.
  for (size_t end; (end = _Buffer.find('\0')) != std::string::npos;) {
    json message = json::parse(_Buffer.substr(0, end), nullptr, false);
    _Buffer.erase(0, end + 1);
    if (!message.is_discarded()) _Messages.push_back(std::move(message));
  }
  return true;
}

std::optional<json> BrowserPage::awaitReply(int id) {
  if (id < 0) return std::nullopt;
  auto deadline = Clock::now() + kPatience;
  for (;;) {
    // The queue is searched before reading, since an earlier wait may have stored this reply while
    // looking for something else.
    for (auto it = _Messages.begin(); it != _Messages.end(); ++it) {
      if (!it->contains("id") || (*it)["id"] != id) continue;
      json message = std::move(*it);
      _Messages.erase(it);
      if (message.contains("error")) return std::nullopt;
      return message.value("result", json::object());
    }
    if (!readMessages(deadline)) return std::nullopt;
  }
}

std::optional<json> BrowserPage::awaitEvent(const std::string& method) {
  auto deadline = Clock::now() + kPatience;
  for (;;) {
    for (auto it = _Messages.begin(); it != _Messages.end(); ++it) {
      if (it->contains("id") || it->value("method", "") != method || it->value("sessionId", "") != _Session) continue;
      json params = it->value("params", json::object());
      _Messages.erase(it);
      return params;
    }
    if (!readMessages(deadline)) return std::nullopt;
  }
}

bool BrowserPage::navigate(const std::string& url) {
  // A load event left over from an earlier page would otherwise end the wait below before the new
  // page has loaded.
  std::erase_if(_Messages, [](const json& m) { return m.value("method", "") == "Page.loadEventFired"; });
  auto reply = awaitReply(send("Page.navigate", {{"url", url}}));
  // A failed navigation still gets a normal reply, with the reason in errorText.
  if (!reply || !reply->value("errorText", "").empty()) return false;
  return awaitEvent("Page.loadEventFired").has_value();
}

std::optional<json> BrowserPage::evaluate(const std::string& expression) {
  auto reply = awaitReply(
      send("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}}));
  if (!reply || reply->contains("exceptionDetails")) return std::nullopt;
  // An expression without a value, such as undefined, gives JSON null, which differs from the
  // empty optional of a thrown exception.
  return (*reply)["result"].value("value", json());
}

std::optional<std::string> BrowserPage::nextNotification() {
  for (;;) {
    auto called = awaitEvent("Runtime.bindingCalled");
    if (!called) return std::nullopt;
    if (called->value("name", "") == kBinding) return called->value("payload", "");
  }
}

// The protocol keeps a session's messages in order: what the page sent before the reply that was
// awaited last is already queued.
size_t BrowserPage::pendingNotifications() const {
  return static_cast<size_t>(std::count_if(_Messages.begin(), _Messages.end(), [](const json& m) {
    return m.value("method", "") == "Runtime.bindingCalled";
  }));
}

}  // namespace devserver_test
