#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <LUMPublishCommon/platform/KORFrmWindow.h>
#include <LUMPublishCommon/platform/KORSmartPtr.h>

#include "host/frame/KORFrmHostControls.h"

class KORApplicationFrame;
class KORFrmLayout;

// Process-wide state of the stand-in frame: whether there is a frame and a layout, the busy
// cursor and the boxes shown now. The frame objects are made on first use and live until the
// process ends.
namespace KORFrmState {

struct Settings {
  bool framePresent = true;
  bool layoutPresent = true;
  bool startWindowAllowed = true;
  bool busyCursor = false;
  std::vector<KORSmartPtr<KORFrmWindow>> windows;  // of the layout; the frame starts with one
  KORFrmHostControls::Answerer answerer;
};
Settings& TheSettings();

KORApplicationFrame* Frame();
KORFrmLayout* Layout();

// The boxes shown now, innermost last. Answers may come from any thread.
struct OpenDialog {
  std::string answer;  // empty while the box waits
};
struct Dialogs {
  std::mutex mutex;
  std::vector<OpenDialog*> open;
};
Dialogs& TheDialogs();

}  // namespace KORFrmState
