#pragma once
#include <sys/types.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <deque>
#include <optional>
#include <string>

#include "host/frame/viewers/chromium/KORChromiumProcess.h"
#include "tests/support/TempDir.h"

namespace devserver_test {

// A page in real headless Chromium, started by the host's own launcher (its sandbox on, as an
// unprivileged user when the tests run as root) and driven over the DevTools protocol on a pipe
// the way the host drives its panel: optionally with the host's binding window.korHostNotify,
// whose calls the test reads back, and optionally with WebGL, which a hidden page otherwise lacks.
// Every wait is bounded, so a page that never answers fails the test instead of hanging it.
class BrowserPage {
 public:
  explicit BrowserPage(bool withHostBinding = true, bool withWebGL = false);
  ~BrowserPage();
  BrowserPage(const BrowserPage&) = delete;
  BrowserPage& operator=(const BrowserPage&) = delete;

  // False when the browser could not be started or the page target not reached.
  bool ready() const { return !_Session.empty(); }
  // Loads the address and waits for its load event; false on a failed navigation.
  bool navigate(const std::string& url);
  // The value of a script expression (awaited when it is a promise); none when it threw.
  std::optional<nlohmann::json> evaluate(const std::string& expression);
  // The next text the page passed to korHostNotify; none when none arrives.
  std::optional<std::string> nextNotification();
  // Notifications that arrived before the last awaited answer and were not taken yet.
  size_t pendingNotifications() const;

 private:
  using Clock = std::chrono::steady_clock;
  int send(const std::string& method, const nlohmann::json& params, bool onSession = true);
  std::optional<nlohmann::json> awaitReply(int id);
  std::optional<nlohmann::json> awaitEvent(const std::string& method);
  // Reads what has arrived, waiting until the deadline for at least one message.
  bool readMessages(Clock::time_point deadline);

  KORChromiumProcess _Process;
  pid_t _Pid = -1;
  int _ToBrowser = -1;  // owned by _Process
  int _FromBrowser = -1;
  std::string _Buffer;
  std::deque<nlohmann::json> _Messages;  // replies and events not consumed yet
  std::string _Session;
  int _NextId = 1;
};

}  // namespace devserver_test
