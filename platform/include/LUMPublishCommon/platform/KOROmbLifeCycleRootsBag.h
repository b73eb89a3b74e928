#pragma once
#include "KORListPtrKORBaseUnknown.h"
#include "KORPlatformExport.h"

class KORBaseUnknown;

// Collects the new objects an operation created, so that the caller can save them. The bag
// holds one reference to each and gives them up when it goes.
class ExportedByKORPlatform KOROmbLifeCycleRootsBag {
 public:
  KOROmbLifeCycleRootsBag();
  ~KOROmbLifeCycleRootsBag();
  KOROmbLifeCycleRootsBag(const KOROmbLifeCycleRootsBag&) = delete;
  KOROmbLifeCycleRootsBag& operator=(const KOROmbLifeCycleRootsBag&) = delete;

  // Appends the bag's objects to `roots` without adding references: they stay valid while the
  // bag lives.
  void GetRoots(KORListPtrKORBaseUnknown& roots) const;
  // Used by the operations that fill the bag; the bag takes its own reference.
  void AddRoot(KORBaseUnknown* object);
  int GetSize() const;

 private:
  struct Impl;
  Impl* _Impl;
};
