#pragma once
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "host/web/KORUrl.h"

// Decides which execution contexts of the page may notify the host: only the default context of
// the main frame, while its origin is the origin of the address the panel was given. Every frame
// of the page gets the binding, so without this a sub-frame of any origin could speak for the
// panel. Fed from the browser's Runtime and Page events. Internal to the Chromium viewer.
class KORChromiumPageOrigin {
 public:
  // Forgets everything (a new browser).
  void Reset();
  // The address last navigated to; one without a web origin (about:blank, file:) accepts nothing.
  void SetAddress(const std::string& address);
  void SetMainFrame(const std::string& frameId);
  std::string MainFrame() const;

  void ContextCreated(const nlohmann::json& context);  // Runtime.executionContextCreated "context"
  void ContextDestroyed(double contextId);
  void ContextsCleared();

  // Empty when a notification from this context is accepted; else why it is not.
  std::string Refusal(double contextId) const;
  // Empty when the context is the main frame's own, whatever its origin; else why it is not.
  std::string MainFrameRefusal(double contextId) const;

 private:
  struct Context {
    std::string frameId;
    bool isDefault = false;
    std::string origin;
  };
  std::string MainFrameRefusalLocked(double contextId, const Context*& found) const;
  mutable std::mutex _Mutex;
  std::optional<KORUrlParts> _Expected;
  std::string _ExpectedText;
  std::string _MainFrame;
  std::map<double, Context> _Contexts;
};
