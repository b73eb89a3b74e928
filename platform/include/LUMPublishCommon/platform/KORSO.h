#pragma once
#include "KORBaseUnknown.h"

class KORPathElement;

// A set of selected objects: the paths a selection agent took, in order.
class ExportedByKORPlatform KORSO : public KORBaseUnknown {
 public:
  KORSO();
  ~KORSO() override;
  KORSO(const KORSO&) = delete;
  KORSO& operator=(const KORSO&) = delete;

  int GetSize() const;
  // The path at a 1-based position, or null outside 1..GetSize(). No reference for the caller.
  KORPathElement* Get(int position) const;
  // Adds a path at the end; the set takes its own reference.
  void AddElement(KORPathElement* path);

 private:
  struct Impl;
  Impl* _Impl;
};
