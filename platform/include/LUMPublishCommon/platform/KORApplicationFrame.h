#pragma once
#include "KORBaseUnknown.h"

/// @file
/// The interactive frame of the application.

class KORDialog;

/// @brief The interactive frame of the application: its main window, its dialogs, its busy cursor. Interactive thread.
class ExportedByKORPlatform KORApplicationFrame : public KORBaseUnknown {
 public:
  /// @brief The frame; the host makes it.
  KORApplicationFrame();
  /// @brief Ends the frame.
  ~KORApplicationFrame() override;
  KORApplicationFrame(const KORApplicationFrame&) = delete;
  KORApplicationFrame& operator=(const KORApplicationFrame&) = delete;

  /// @brief The frame.
  /// @return it, without a reference; null when the host runs without one (batch): dialogs and the
  ///   busy cursor are then skipped by their callers.
  static KORApplicationFrame* GetFrame();

  /// @brief The main window, parent of notification boxes.
  /// @return it, without a reference.
  KORDialog* GetMainWindow() const;

  /// @brief Switches the busy cursor on; the frame switches it off again when control is back in its event loop at the base level.
  void SetBusyCursor();

 private:
  KORDialog* _MainWindow;
};
