#pragma once
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

// One chromium browser process showing one page, driven over the DevTools protocol on a pipe:
// the browser side of the host's Chromium URL viewer. The page speaks to the host by calling
// window.<bindingName>(text); the host runs scripts in it. Each time the event sink returned from
// a notification of the page, the page gets the DOM event "korhostnotificationhandled" on its
// window: a notification has no answer of its own, and this tells the page that the host is done
// with it (what it did, the page learns from the scripts the host ran meanwhile, or not at all).
//
// Threads. Call it from the interactive thread. The pipe is read on a thread of its own; events
// and journal lines reach their sinks through the host's event loop only: events as module work
// (never inside a nested turn such as a synchronous transfer), journal lines as host work. No
// call blocks for ever; every wait has a bound.
class ExportedByKORPlatform KORChromiumBrowser {
 public:
  struct Options {
    std::string executable;  // empty: the setting KOR_CHROMIUM, then the program for the page (KORChromiumProgram)
    bool visible = false;    // headless unless true (a window for a person)
    int width = 1100, height = 800;
    bool appWindow = false;  // visible: a window of its own without address bar or tabs
    int x = -1, y = -1;      // visible: where the window opens (-1: where the window manager puts it)
    std::string bindingName = "korHostNotify";
    std::chrono::milliseconds startLimit{30000};  // for the browser to start and answer
  };
  enum class EventKind { Notification, NavigationError, PanelClosed };
  struct Event {
    EventKind kind;
    std::string bytes;   // Notification: the text the page passed, as UTF-8 bytes
    std::string detail;  // NavigationError, PanelClosed: what happened, in words
  };
  using EventSink = std::function<void(const Event&)>;
  using JournalSink = std::function<void(const std::string& line)>;  // what a person would see
  struct Cookie {
    std::string name, value, domain, path;
    bool secure = false, httpOnly = false;
    double expires = -1;  // seconds since the epoch; -1 for a session cookie
  };

  KORChromiumBrowser();
  ~KORChromiumBrowser();  // Close()
  KORChromiumBrowser(const KORChromiumBrowser&) = delete;
  KORChromiumBrowser& operator=(const KORChromiumBrowser&) = delete;

  // Spawns the browser process without waiting for it, so that it starts while the host does
  // other work; Start with the same options then finishes its start-up. Nothing reaches a sink
  // before Start. False with `error` in words when the process could not be spawned.
  bool Launch(const Options& options, std::string& error);
  // True when Launch ran for these options and the browser has not ended or been started since.
  bool IsLaunchedFor(const Options& options) const;
  // Starts the browser on about:blank with the binding in place, its downloads refused, with its
  // sandbox (as a user of its own when the host runs as root) and only the environment it
  // needs, adopting the process of an earlier Launch with the same options. On failure `error`
  // tells a person what went wrong and what to do.
  bool Start(const Options& options, EventSink events, JournalSink journal, std::string& error);

  // Shows the address (http, https or about:blank; empty shows a blank page). A failed load
  // (the browser's own error, or an HTTP error status of the page) arrives as one NavigationError.
  // From then on notifications count only from the main frame at this address's origin.
  // Answers false when the browser is not running or the address was refused (a refused address
  // also gives NavigationError).
  bool Navigate(const std::string& address);
  // Runs a script in the page without waiting for it.
  bool ExecuteJavaScript(const std::string& script);
  // Runs a script and waits up to `limit` for its value: a string as is, another value as JSON.
  // False with the error in `result` when the script threw or no answer came. Runs no module
  // work while it waits.
  bool Evaluate(const std::string& script, std::string& result, std::chrono::milliseconds limit);
  // Saves what the page shows as a PNG file.
  bool Screenshot(const std::string& pngPath, std::string& error);
  // Every cookie of the browser, and one cookie set into it (a cookie copied from the host's store).
  bool GetCookies(std::vector<Cookie>& out, std::chrono::milliseconds limit);
  bool SetCookie(const Cookie& cookie);

  // A script run in every document the page loads from now on, before the document's own
  // scripts, in a world of its own (it shares the document, not the page's variables).
  bool AddScriptToEveryDocument(const std::string& script);
  // From now on the page never loads an address that begins with `prefix`: the first attempt is
  // stopped before a request goes out, and StoppedAddress tells it (a logon window ends where the
  // login server sends it back to the service).
  bool StopBefore(const std::string& prefix);
  std::string StoppedAddress() const;  // thread-safe; empty until a load was stopped
  // Thread-safe. Whether a notification of this name (the text before "=") was posted by the page
  // and has not reached the event sink yet: the host may see it from a nested turn.
  bool HasWaitingNotification(const std::string& name) const;
  // Raises the window and gives the page the keyboard focus.
  bool BringToFront();

  // True while the page can be used: the browser runs and the page has not ended (the page's own
  // window.close() ends it, and is told as PanelClosed once).
  bool IsAlive() const;
  pid_t ProcessId() const;                 // -1 when not started
  std::string ProfileDirectory() const;    // the browser's fresh folder, its profile inside; empty when not started
  // Ends the browser, reaps it and its process group and removes its profile. No event or
  // journal line reaches the sinks afterwards, not even one posted before.
  void Close();
  // Close for a host that exits next: the browser is ended at once, and its reaping and the
  // removal of its profile finish after the host is gone (KORChromiumProcess::StopForExit).
  void CloseForExit();
  // Close for a host that a person stopped (Ctrl-C): the browser is ended at once, without the
  // graceful window of Close, and reaped, and its profile is removed before this returns.
  void CloseNow();

 private:
  struct Impl;
  std::unique_ptr<Impl> _Impl;
};
