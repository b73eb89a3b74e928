#pragma once
#include "KORBaseUnknown.h"
#include "KORListPtrKORFrmWindow.h"

/// @file
/// The layout of the frame's windows.

class KORFrmEditor;

/// @brief The arrangement of the frame's windows.
class ExportedByKORPlatform KORFrmLayout : public KORBaseUnknown {
 public:
  /// @brief A layout; the frame makes it.
  KORFrmLayout();
  /// @brief Ends the layout.
  ~KORFrmLayout() override;
  KORFrmLayout(const KORFrmLayout&) = delete;
  KORFrmLayout& operator=(const KORFrmLayout&) = delete;

  /// @brief The layout of the frame.
  /// @return it, without a reference; null when there is none (batch).
  static KORFrmLayout* GetCurrentLayout();

  /// @brief The windows of the layout.
  /// @param editor with an editor, only the windows showing it.
  /// @param flags reserved, 0.
  /// @return them; the list holds no references.
  KORListPtrKORFrmWindow GetWindowList(KORFrmEditor* editor = nullptr, int flags = 0) const;
};
