/*
 * Holds the frame's process-wide objects, each made on first use and never deleted here, so code
 * running late at process exit can still reach them.
 */
#include "host/frame/KORFrmState.h"

#include "host/frame/window/KORFrmLayoutWindows.h"

#include <LUMPublishCommon/platform/KORApplicationFrame.h>
#include <LUMPublishCommon/platform/KORFrmLayout.h>
#include <LUMPublishCommon/platform/KORProcessLifetime.h>

namespace KORFrmState {

Settings& TheSettings() {
  static auto* settings = new Settings;
  return *settings;
}

KORApplicationFrame* Frame() {
  static KORApplicationFrame* frame = [] {
    auto* f = new KORApplicationFrame;
    KORDeclareProcessLifetime(f);
    return f;
  }();
  return frame;
}

KORFrmLayout* Layout() {
  static KORFrmLayout* layout = [] {
    auto* l = new KORFrmLayout;
    KORDeclareProcessLifetime(l);
    // Runs while the static `layout` is still being initialised, so Open must not call Layout()
    // itself.
    KORFrmLayoutWindows::Open("Window1");
    return l;
  }();
  return layout;
}

Dialogs& TheDialogs() {
  static auto* dialogs = new Dialogs;
  return *dialogs;
}

}  // namespace KORFrmState
