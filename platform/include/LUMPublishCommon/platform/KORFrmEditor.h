#pragma once
#include "KORBaseUnknown.h"

/// @file
/// Editors of the frame.

class KORCSO;

/// @brief An editor of the frame: a window onto the product session with its own selection set.
class ExportedByKORPlatform KORFrmEditor : public KORBaseUnknown {
 public:
  /// @brief An editor with an empty selection set and one reference, its maker's.
  KORFrmEditor();
  /// @brief Releases its selection set.
  ~KORFrmEditor() override;

  /// @brief The editor the user works in.
  /// @return it, without a reference; null when there is none.
  static KORFrmEditor* GetCurrentEditor();
  /// @brief The editor's current selection set.
  /// @return it, without a reference; never null for a live editor.
  KORCSO* GetCSO() const;

 private:
  KORCSO* _CSO;
};
