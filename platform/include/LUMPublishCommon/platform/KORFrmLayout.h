#pragma once
#include "KORBaseUnknown.h"
#include "KORListPtrKORFrmWindow.h"

class KORFrmEditor;

// The arrangement of the frame's windows.
class ExportedByKORPlatform KORFrmLayout : public KORBaseUnknown {
 public:
  KORFrmLayout();
  ~KORFrmLayout() override;
  KORFrmLayout(const KORFrmLayout&) = delete;
  KORFrmLayout& operator=(const KORFrmLayout&) = delete;

  // The layout of the frame, or null when there is none (batch). No reference for the caller.
  static KORFrmLayout* GetCurrentLayout();

  // The windows of the layout; with an editor, only the windows showing it. `flags` is
  // reserved (0). The list holds no references.
  KORListPtrKORFrmWindow GetWindowList(KORFrmEditor* editor = nullptr, int flags = 0) const;
};
