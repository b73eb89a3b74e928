#include "tests/devserver/BrowserPage.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <vector>

extern char** environ;

namespace devserver_test {

namespace {
using nlohmann::json;

// Bounds every wait for the browser; generous, as the machine may be busy. Not a timing check.
constexpr auto kPatience = std::chrono::seconds(30);
constexpr const char* kBinding = "korHostNotify";

// Moves a descriptor to 10 or above (close-on-exec), so placing it on 3 or 4 in the child cannot
// overwrite another one.
int lifted(int fd) {
  int high = fcntl(fd, F_DUPFD_CLOEXEC, 10);
  close(fd);
  return high;
}
}  // namespace

BrowserPage::BrowserPage(bool withHostBinding) {
  signal(SIGPIPE, SIG_IGN);  // a dead browser must give a write error, not end the tests
  int commands[2], replies[2];
  if (pipe2(commands, O_CLOEXEC) != 0) return;
  if (pipe2(replies, O_CLOEXEC) != 0) {
    close(commands[0]);
    close(commands[1]);
    return;
  }
  int browserReads = lifted(commands[0]), browserWrites = lifted(replies[1]);
  _ToBrowser = commands[1];
  _FromBrowser = replies[0];

  std::vector<std::string> args = {"chromium", "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                                   "--disable-background-networking", "--disable-component-update", "--disable-sync",
                                   "--remote-debugging-pipe", "--user-data-dir=" + _Profile.str()};
  if (geteuid() == 0) args.push_back("--no-sandbox");
  args.push_back("about:blank");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, browserReads, 3);
  posix_spawn_file_actions_adddup2(&actions, browserWrites, 4);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string log = (_Profile.path() / "chromium.log").string();
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);  // its own group, so its helpers can be ended with it
  if (posix_spawnp(&_Pid, "chromium", &actions, &attributes, argv.data(), environ) != 0) _Pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(browserReads);
  close(browserWrites);
  if (_Pid <= 0) return;

  std::string targetId;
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
  bool ok = awaitReply(send("Runtime.enable", json::object())).has_value() &&
            (!withHostBinding || awaitReply(send("Runtime.addBinding", {{"name", kBinding}})).has_value()) &&
            awaitReply(send("Page.enable", json::object())).has_value();
  if (!ok) _Session.clear();
}

BrowserPage::~BrowserPage() {
  if (_Pid > 0 && _ToBrowser >= 0) send("Browser.close", json::object(), false);
  if (_ToBrowser >= 0) close(_ToBrowser);
  if (_FromBrowser >= 0) close(_FromBrowser);
  if (_Pid <= 0) return;
  auto deadline = Clock::now() + std::chrono::seconds(10);
  while (waitpid(_Pid, nullptr, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(-_Pid, SIGKILL);
      waitpid(_Pid, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(-_Pid, SIGKILL);  // helpers of the browser that outlived it
}

int BrowserPage::send(const std::string& method, const json& params, bool onSession) {
  int id = _NextId++;
  json message = {{"id", id}, {"method", method}, {"params", params}};
  if (onSession) message["sessionId"] = _Session;
  std::string text = message.dump(-1, ' ', false, json::error_handler_t::replace);
  text.push_back('\0');
  for (size_t written = 0; written < text.size();) {
    ssize_t n = write(_ToBrowser, text.data() + written, text.size() - written);
    if (n <= 0) return -1;
    written += static_cast<size_t>(n);
  }
  return id;
}

bool BrowserPage::readMessages(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  pollfd in{_FromBrowser, POLLIN, 0};
  if (left <= 0 || poll(&in, 1, static_cast<int>(left)) <= 0) return false;
  char chunk[65536];
  ssize_t n = read(_FromBrowser, chunk, sizeof chunk);
  if (n <= 0) return false;
  _Buffer.append(chunk, static_cast<size_t>(n));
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
  std::erase_if(_Messages, [](const json& m) { return m.value("method", "") == "Page.loadEventFired"; });
  auto reply = awaitReply(send("Page.navigate", {{"url", url}}));
  if (!reply || !reply->value("errorText", "").empty()) return false;
  return awaitEvent("Page.loadEventFired").has_value();
}

std::optional<json> BrowserPage::evaluate(const std::string& expression) {
  auto reply = awaitReply(
      send("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}}));
  if (!reply || reply->contains("exceptionDetails")) return std::nullopt;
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
