#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "host/frame/viewers/chromium/KORChromiumBrowser.h"
#include "host/frame/viewers/chromium/KORChromiumPageOrigin.h"
#include "host/frame/viewers/chromium/KORChromiumProcess.h"
#include "host/frame/viewers/chromium/KORDevToolsPipe.h"

// The state behind KORChromiumBrowser, shared by its lifecycle code and its event routing.
struct KORChromiumBrowser::Impl {
  // What posted work reaches. Posted closures hold it, not the browser, so work still queued
  // when the browser closes finds it shut and does nothing.
  struct Delivery {
    std::atomic<bool> open{true};
    EventSink events;
    JournalSink journal;
    // Called once the host is done with a page notification (its event handler returned), while
    // the delivery is open: tells the page (TellNotificationHandled).
    std::function<void()> handled;
    // Page notifications posted and not yet delivered. Module work waits while the interactive
    // thread is inside a transfer, so a page that notifies without pause would otherwise fill
    // the loop's queue for as long as an upload lasts.
    std::atomic<int> waitingNotifications{0};
    std::atomic<std::size_t> waitingNotificationBytes{0};
    std::atomic<bool> droppingNotifications{false};  // journaled once per burst
    mutable std::mutex namesMutex;
    std::multiset<std::string> waitingNames;  // names of the notifications posted, not delivered
  };

  // Far more than the share page ever sends between two base-level turns (a few small texts),
  // and a bounded amount of memory. One notification alone is always taken.
  static constexpr int kMaxWaitingNotifications = 1000;
  // The binding through which the page's window.close() reaches the host.
  static constexpr const char* kCloseBinding = "korHostCloseRequest";
  // The event the page gets each time the host is done with one of its notifications.
  static constexpr const char* kHandledScript = "window.dispatchEvent(new Event('korhostnotificationhandled'))";
  static constexpr std::size_t kMaxWaitingNotificationBytes = 64u << 20;

  Options options;
  std::shared_ptr<Delivery> delivery;
  KORChromiumProcess process;
  std::unique_ptr<KORDevToolsPipe> pipe;
  KORChromiumPageOrigin origin;

  mutable std::mutex mutex;  // guards the fields below
  std::string targetId;
  std::string sessionId;
  std::uint64_t navigation = 0;     // counts Navigate calls
  bool navigationFailed = false;    // NavigationError given for the current navigation
  std::atomic<bool> panelClosed{false};
  bool answered = false;  // the start-up sequence completed: the browser can close itself
  std::string stopPrefix;     // loads of addresses beginning with it are stopped
  std::string stoppedAddress;  // the first load stopped
  std::chrono::steady_clock::time_point launched;  // when the process was spawned

  std::string Session() const;
  // After the process is stopped: no pipe, no page, nothing answered.
  void Forget();

  // Journal lines: written at once from the caller's thread, posted as host work from the reader.
  void Journal(const std::string& line);
  // Events: always posted as module work, so they run at the loop's base level only.
  void Post(EventKind kind, std::string bytes, std::string detail);
  void PanelClosed(const std::string& why);
  // A page's notifications carry no answer: this tells the page that the host is done with one,
  // so that a page waiting for a call that may never come (a share that ended without an upload)
  // knows when to stop waiting. Sent, not awaited; nothing when the page has ended.
  void TellNotificationHandled();
  void NavigationFailed(std::uint64_t navigationNumber, const std::string& address, const std::string& why);

  // The browser's events, on the pipe's reader thread.
  void OnEvent(const std::string& method, const nlohmann::json& params, const std::string& sessionId);
  void OnBindingCalled(const nlohmann::json& params);
  void OnDownload(const nlohmann::json& params);
  void OnDocumentResponse(const nlohmann::json& params);
  void OnRequestPaused(const nlohmann::json& params, const std::string& sessionId);
};
