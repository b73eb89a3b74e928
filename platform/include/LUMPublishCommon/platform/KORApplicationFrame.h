#pragma once
#include "KORBaseUnknown.h"

class KORDialog;

// The interactive frame of the application: its main window, its dialogs, its busy cursor.
class ExportedByKORPlatform KORApplicationFrame : public KORBaseUnknown {
 public:
  KORApplicationFrame();
  ~KORApplicationFrame() override;
  KORApplicationFrame(const KORApplicationFrame&) = delete;
  KORApplicationFrame& operator=(const KORApplicationFrame&) = delete;

  // The frame, or null when the host runs without one (batch): dialogs and the busy cursor are
  // then skipped by their callers. No reference for the caller.
  static KORApplicationFrame* GetFrame();

  // The main window, parent of notification boxes. No reference for the caller.
  KORDialog* GetMainWindow() const;

  // Switches the busy cursor on. The frame switches it off again when control is back in its
  // event loop at the base level.
  void SetBusyCursor();

 private:
  KORDialog* _MainWindow;
};
