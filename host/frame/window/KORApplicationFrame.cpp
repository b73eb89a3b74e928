/*
 * Gives modules the frame, its main window and the busy cursor. The main window is a dialog
 * without a parent, made with the frame and released with it; GetFrame answers null while the
 * settings say no frame is present.
 */
#include <LUMPublishCommon/platform/KORApplicationFrame.h>
#include <LUMPublishCommon/platform/KORDialog.h>
#include <LUMPublishCommon/platform/KORProcessLifetime.h>

#include "host/frame/window/KORFrmJournal.h"
#include "host/frame/KORFrmState.h"
#include "host/system/KOREventLoop.h"

KORApplicationFrame::KORApplicationFrame() : _MainWindow(new KORDialog(nullptr, "MainWindow")) {
  if (_MainWindow) KORDeclareProcessLifetime(_MainWindow);
}

KORApplicationFrame::~KORApplicationFrame() {
  if (_MainWindow) _MainWindow->Release();
}

KORApplicationFrame* KORApplicationFrame::GetFrame() {
  return KORFrmState::TheSettings().framePresent ? KORFrmState::Frame() : nullptr;
}

KORDialog* KORApplicationFrame::GetMainWindow() const { return _MainWindow; }

// Calls made while the cursor is on change nothing, so two calls in one piece of module work
// journal one "on" and, from the posted task, one "off".
void KORApplicationFrame::SetBusyCursor() {
  auto& settings = KORFrmState::TheSettings();
  if (settings.busyCursor) return;
  settings.busyCursor = true;
  KORFrmJournal::Add({KORFrmJournal::Kind::BusyCursor, "", "", "on", 0});
  // Module work that blocks the thread asks for it; it ends when control is back in the loop.
  KOREventLoop::Main().Post([] {
    auto& s = KORFrmState::TheSettings();
    if (!s.busyCursor) return;
    s.busyCursor = false;
    KORFrmJournal::Add({KORFrmJournal::Kind::BusyCursor, "", "", "off", 0});
  });
}
