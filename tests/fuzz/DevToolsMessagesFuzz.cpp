// The Chromium viewer's reading of the browser's pipe, on any bytes: the framing at NUL bytes,
// the parsing without exceptions, replies matched to the commands awaiting them and events
// handed on, checked against an independent reading of the same bytes; and the page-origin rule
// fed with those events as the viewer feeds it, checked against a model of the rule: a
// notification counts only from a known default context of the main frame at the panel's origin.
#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzCheck.h"
#include "host/frame/viewers/chromium/KORChromiumPageOrigin.h"
#include "host/frame/viewers/chromium/KORDevToolsPipe.h"

using nlohmann::json;

namespace {

constexpr const char* kPanelAddress = "http://127.0.0.2:8080/?page=sharefromkoradev";
constexpr const char* kPanelOrigin = "http://127.0.0.2:8080";
constexpr std::uint64_t kAwaited = 3;  // commands sent before the bytes arrive: ids 1..3

struct Seen {
  std::mutex mutex;
  std::condition_variable changed;
  struct Event {
    std::string method, params, session;
  };
  std::vector<Event> events;
  std::size_t dropped = 0;
  int closed = 0;
  std::map<std::uint64_t, std::vector<KORDevToolsPipe::Reply>> replies;
};

// What a complete message (the bytes before a NUL) must lead to, read without the pipe.
struct Expected {
  std::vector<Seen::Event> events;
  std::size_t invalid = 0;
  std::map<std::uint64_t, json> answers;  // first valid reply per awaited id
};

Expected ReadIndependently(const std::string& bytes) {
  Expected expected;
  std::size_t start = 0;
  for (std::size_t nul; (nul = bytes.find('\0', start)) != std::string::npos; start = nul + 1) {
    const json message = json::parse(bytes.begin() + static_cast<long>(start), bytes.begin() + static_cast<long>(nul), nullptr, false);
    if (message.is_discarded() || !message.is_object()) {
      ++expected.invalid;
      continue;
    }
    if (message.contains("id") && message["id"].is_number_unsigned()) {
      const auto id = message["id"].get<std::uint64_t>();
      if (id >= 1 && id <= kAwaited && !expected.answers.count(id)) expected.answers[id] = message;
      continue;
    }
    if (!message.contains("method") || !message["method"].is_string() || message["method"].get<std::string>().empty())
      continue;
    const json params = message.contains("params") && message["params"].is_object() ? message["params"] : json::object();
    const std::string session =
        message.contains("sessionId") && message["sessionId"].is_string() ? message["sessionId"].get<std::string>() : "";
    expected.events.push_back({message["method"].get<std::string>(), params.dump(), session});
  }
  return expected;
}

// The origin rule, kept apart from the viewer's code: contexts by id as the events announce
// them, and the main frame as the last top-level navigation names it.
class OriginModel {
 public:
  void Apply(const std::string& method, const json& params) {
    if (method == "Runtime.executionContextCreated") {
      const json context = Field(params, "context");
      const json id = Field(context, "id");
      if (!id.is_number() || id.get<double>() < 0) return;
      const json aux = Field(context, "auxData");
      _Contexts[id.get<double>()] = {Text(aux, "frameId"), Field(aux, "isDefault") == json(true), Text(context, "origin")};
    } else if (method == "Runtime.executionContextDestroyed") {
      const json id = Field(params, "executionContextId");
      _Contexts.erase(id.is_number() ? id.get<double>() : -1);
    } else if (method == "Runtime.executionContextsCleared") {
      _Contexts.clear();
    } else if (method == "Page.frameNavigated") {
      const json frame = Field(params, "frame");
      if (!frame.contains("parentId")) _MainFrame = Text(frame, "id");
    }
  }
  // Whether a notification from this context is to be accepted. An origin written other than
  // in its plain form is left open (nullopt): the URL parser decides those.
  std::optional<bool> Accepts(const json& contextId) const {
    const auto it = _Contexts.find(contextId.is_number() ? contextId.get<double>() : -1);
    if (it == _Contexts.end() || _MainFrame.empty() || it->second.frame != _MainFrame || !it->second.isDefault)
      return false;
    if (it->second.origin == kPanelOrigin || it->second.origin == std::string(kPanelOrigin) + "/") return true;
    if (it->second.origin.find("127.0.0.2") == std::string::npos) return false;
    return std::nullopt;
  }

 private:
  static json Field(const json& j, const char* key) {
    return j.is_object() && j.contains(key) ? j[key] : json();
  }
  static std::string Text(const json& j, const char* key) {
    const json v = Field(j, key);
    return v.is_string() ? v.get<std::string>() : "";
  }
  struct Context {
    std::string frame;
    bool isDefault;
    std::string origin;
  };
  std::map<double, Context> _Contexts;
  std::string _MainFrame;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  int browser[2];
  FuzzCheck(::pipe2(browser, O_CLOEXEC) == 0, "a pipe");
  const int commands = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  Seen seen;
  KORChromiumPageOrigin origin;
  origin.SetAddress(kPanelAddress);
  OriginModel model;
  bool originAgrees = true;
  {
    KORDevToolsPipe::Handlers handlers;
    // As the viewer does: the origin tracker follows the events on the reader thread, and a
    // notification is judged when it arrives.
    handlers.event = [&](const std::string& method, const json& params, const std::string& session) {
      std::lock_guard lock(seen.mutex);
      seen.events.push_back({method, params.dump(), session});
      model.Apply(method, params);
      const json* context = params.is_object() && params.contains("context") ? &params["context"] : nullptr;
      if (method == "Runtime.executionContextCreated") origin.ContextCreated(context ? *context : json::object());
      if (method == "Runtime.executionContextDestroyed")
        origin.ContextDestroyed(KORDevToolsFields::Number(params, "executionContextId", -1));
      if (method == "Runtime.executionContextsCleared") origin.ContextsCleared();
      if (method == "Page.frameNavigated") {
        const json& frame = KORDevToolsFields::Object(params, "frame");
        if (!KORDevToolsFields::Has(frame, "parentId")) origin.SetMainFrame(KORDevToolsFields::String(frame, "id"));
      }
      if (method == "Runtime.bindingCalled") {
        const json id = params.contains("executionContextId") ? params["executionContextId"] : json();
        const bool accepted = origin.Refusal(KORDevToolsFields::Number(params, "executionContextId", -1)).empty();
        const std::optional<bool> expected = model.Accepts(id);
        if (expected && *expected != accepted) originAgrees = false;
      }
    };
    handlers.dropped = [&](const std::string&) {
      std::lock_guard lock(seen.mutex);
      ++seen.dropped;
    };
    handlers.closed = [&] {
      std::lock_guard lock(seen.mutex);
      ++seen.closed;
      seen.changed.notify_all();
    };
    KORDevToolsPipe pipe(commands, browser[0], handlers);
    for (std::uint64_t id = 1; id <= kAwaited; ++id)
      pipe.Send("Runtime.evaluate", json::object(), "", [&seen, id](const KORDevToolsPipe::Reply& reply) {
        std::lock_guard lock(seen.mutex);
        seen.replies[id].push_back(reply);
      });
    std::thread writer([&] {
      for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t n = ::write(browser[1], bytes.data() + at, bytes.size() - at);
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
      }
      ::close(browser[1]);
    });
    {
      std::unique_lock lock(seen.mutex);
      // A bound no correct reading reaches even on a loaded machine; a real hang is libFuzzer's
      // -timeout to report first.
      FuzzCheck(seen.changed.wait_for(lock, std::chrono::minutes(10), [&] { return seen.closed > 0; }),
                "the end of the browser's bytes ends the reading");
    }
    writer.join();
    pipe.Stop();
    FuzzCheck(pipe.IsClosed(), "closed after the browser's end");
  }
  ::close(browser[0]);
  ::close(commands);

  const Expected expected = ReadIndependently(bytes);
  FuzzCheck(seen.closed == 1, "the end is told once");
  FuzzCheck(seen.dropped == expected.invalid, "every unreadable message is dropped and told, no other");
  FuzzCheck(seen.events.size() == expected.events.size(), "every event is handed on once");
  for (std::size_t i = 0; i < seen.events.size(); ++i) {
    FuzzCheck(seen.events[i].method == expected.events[i].method, "event method");
    FuzzCheck(seen.events[i].params == expected.events[i].params, "event parameters");
    FuzzCheck(seen.events[i].session == expected.events[i].session, "event session");
  }
  for (std::uint64_t id = 1; id <= kAwaited; ++id) {
    const auto& replies = seen.replies[id];
    FuzzCheck(replies.size() == 1, "every awaited command gets exactly one answer");
    const auto answer = expected.answers.find(id);
    if (replies[0].ok) {
      FuzzCheck(answer != expected.answers.end() && !answer->second.contains("error"), "success only from a reply");
      const json result = answer->second.contains("result") && answer->second["result"].is_object()
                              ? answer->second["result"] : json::object();
      FuzzCheck(replies[0].result == result, "the reply's result");
    } else {
      FuzzCheck(!replies[0].error.empty(), "a failed command says why");
    }
  }
  FuzzCheck(originAgrees, "notifications accepted exactly from the main frame's default context at the panel's origin");
  return 0;
}
