#include "host/frame/viewers/KORScriptedUrlViewer.h"

#include "host/system/KOREventLoop.h"

KORScriptedUrlViewer::KORScriptedUrlViewer(EventSink events, JournalSink journal)
    : _Events(std::move(events)), _Journal(std::move(journal)) {}

bool KORScriptedUrlViewer::Navigate(const std::string& address) {
  _Addresses.push_back(address);
  return true;
}

bool KORScriptedUrlViewer::ExecuteJavaScript(const std::string& script) {
  _Scripts.push_back(script);
  return true;
}

void KORScriptedUrlViewer::Post(const Event& event) {
  // The sink holds only a weak link to its component, so an event for a panel that is gone by
  // then is dropped.
  KOREventLoop::Main().Post([events = _Events, event] {
    if (events) events(event);
  });
}
