#pragma once
#include "KORBaseUnknown.h"

class KORPathElement;
class KORSO;

// The current selection set of an editor: an ordered set of selected paths.
class ExportedByKORPlatform KORCSO : public KORBaseUnknown {
 public:
  KORCSO();
  ~KORCSO() override;

  int GetSize() const;
  // Starts a walk over the elements; NextElement answers them in selection order and null at
  // the end. The elements stay owned by the set (no reference for the caller).
  void InitElementList();
  KORPathElement* NextElement();

  // Adds a path at the end; the set takes its own reference.
  void AddElement(KORPathElement* path);
  // Removes every path.
  void Empty();
  // Adds the paths of `objects` (mode 1: those not in the set already), so a command that adds
  // what its agent took from this very set does not select anything twice. Null is ignored.
  void AddSO(KORSO* objects, int mode = 1);

 private:
  struct Impl;
  Impl* _Impl;
};
