#pragma once
#include "KORBaseUnknown.h"

class KORCSO;

// An editor of the frame: a window onto the product session with its own selection set.
class ExportedByKORPlatform KORFrmEditor : public KORBaseUnknown {
 public:
  KORFrmEditor();
  ~KORFrmEditor() override;

  // The editor the user works in, or null. No reference for the caller.
  static KORFrmEditor* GetCurrentEditor();
  // The editor's current selection set (never null for a live editor). No reference for the
  // caller.
  KORCSO* GetCSO() const;

 private:
  KORCSO* _CSO;
};
