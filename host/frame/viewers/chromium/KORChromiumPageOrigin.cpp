/*
 * Judges whether a call from the page may count as the panel's own page speaking. Browser events
 * keep a table of live script contexts and the main frame's id, and SetAddress sets the expected
 * origin. A call is then looked up by context id and answered with a refusal in words, or an empty
 * string for acceptance. Context and frame must be recorded before a call can pass, and one mutex
 * guards all of this state.
 */
#include "host/frame/viewers/chromium/KORChromiumPageOrigin.h"

#include "host/frame/viewers/chromium/KORDevToolsPipe.h"

namespace F = KORDevToolsFields;

void KORChromiumPageOrigin::Reset() {
  std::lock_guard lock(_Mutex);
  _Expected.reset();
  _ExpectedText.clear();
  _MainFrame.clear();
  _Contexts.clear();
}

void KORChromiumPageOrigin::SetAddress(const std::string& address) {
  std::lock_guard lock(_Mutex);
  // If the address does not parse, this stays empty and Refusal turns down every context.
  _Expected = KORParseUrl(address);
  _ExpectedText.clear();
  if (_Expected) {
    // Used only in the refusal sentence; the comparison works on the parsed parts.
    _ExpectedText = _Expected->scheme + "://" + _Expected->host + ":" + std::to_string(_Expected->port);
  }
}

void KORChromiumPageOrigin::SetMainFrame(const std::string& frameId) {
  std::lock_guard lock(_Mutex);
  _MainFrame = frameId;
}

std::string KORChromiumPageOrigin::MainFrame() const {
  std::lock_guard lock(_Mutex);
  return _MainFrame;
}

void KORChromiumPageOrigin::ContextCreated(const nlohmann::json& context) {
  const double id = F::Number(context, "id", -1);
  // Keeps -1 free as the id that callers pass when an event names no context.
  if (id < 0) return;
  const auto& aux = F::Object(context, "auxData");
  std::lock_guard lock(_Mutex);
  _Contexts[id] = Context{F::String(aux, "frameId"), F::Bool(aux, "isDefault"), F::String(context, "origin")};
}

void KORChromiumPageOrigin::ContextDestroyed(double contextId) {
  std::lock_guard lock(_Mutex);
  _Contexts.erase(contextId);
}

void KORChromiumPageOrigin::ContextsCleared() {
  std::lock_guard lock(_Mutex);
  _Contexts.clear();
}

// The caller holds _Mutex, and `found` points into _Contexts, so it may be used only until that
// lock is released. It stays null on refusal.
std::string KORChromiumPageOrigin::MainFrameRefusalLocked(double contextId, const Context*& found) const {
  found = nullptr;
  const auto it = _Contexts.find(contextId);
  if (it == _Contexts.end()) return "from an unknown script context";
  const Context& context = it->second;
  const std::string where = " (origin " + (context.origin.empty() ? std::string("none") : context.origin) + ")";
  // Until a main frame is known, each known context is refused as a sub-frame.
  if (_MainFrame.empty() || context.frameId != _MainFrame) return "from a sub-frame" + where;
  // An isolated world shares the main frame's id, so only this flag tells it from the page's own
  // scripts.
  if (!context.isDefault) return "from an isolated script context of the page" + where;
  found = &context;
  return {};
}

std::string KORChromiumPageOrigin::MainFrameRefusal(double contextId) const {
  std::lock_guard lock(_Mutex);
  const Context* context = nullptr;
  return MainFrameRefusalLocked(contextId, context);
}

std::string KORChromiumPageOrigin::Refusal(double contextId) const {
  std::lock_guard lock(_Mutex);
  const Context* found = nullptr;
  if (std::string refusal = MainFrameRefusalLocked(contextId, found); !refusal.empty()) return refusal;
  const Context& context = *found;
  const std::string where = " (origin " + (context.origin.empty() ? std::string("none") : context.origin) + ")";
  if (!_Expected) return "the panel's address has no web origin" + where;
  const auto origin = KORParseUrl(context.origin);
  // An origin that does not parse, such as the "null" of a sandboxed document, is refused like a
  // foreign one.
  if (!origin || !KORSameOrigin(*origin, *_Expected)) return "from another origin than " + _ExpectedText + where;
  return {};
}
