#pragma once
#include <string>
#include <vector>

#include "host/frame/viewers/KORUrlViewerBackend.h"

// The web viewer of unit tests: it shows nothing, records every address and script it is given,
// and lets a test play the page's events, which reach the component through the event loop at
// the base level, as a browser's would.
class KORScriptedUrlViewer : public KORUrlViewerBackend {
 public:
  KORScriptedUrlViewer(EventSink events, JournalSink journal);

  bool Navigate(const std::string& address) override;
  bool ExecuteJavaScript(const std::string& script) override;
  void SetVisible(bool visible) override { _Visible = visible; }

  const std::vector<std::string>& Addresses() const { return _Addresses; }
  const std::vector<std::string>& Scripts() const { return _Scripts; }
  bool Visible() const { return _Visible; }
  // Posts the event; it reaches the component at the next base-level turn of the loop.
  void Post(const Event& event);

 private:
  EventSink _Events;
  JournalSink _Journal;
  std::vector<std::string> _Addresses;
  std::vector<std::string> _Scripts;
  bool _Visible = false;
};
