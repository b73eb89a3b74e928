#pragma once
#include "KORListPtrKORBaseUnknown.h"
#include "KORPlatformExport.h"

/// @file
/// New objects of an operation.

class KORBaseUnknown;

/// @brief Collects the new objects an operation created, so that the caller can save them. The bag
///   holds one reference to each and gives them up when it goes.
class ExportedByKORPlatform KOROmbLifeCycleRootsBag {
 public:
  /// @brief An empty bag.
  KOROmbLifeCycleRootsBag();
  /// @brief Releases the objects.
  ~KOROmbLifeCycleRootsBag();
  KOROmbLifeCycleRootsBag(const KOROmbLifeCycleRootsBag&) = delete;
  KOROmbLifeCycleRootsBag& operator=(const KOROmbLifeCycleRootsBag&) = delete;

  /// @brief The bag's objects.
  /// @param[in,out] roots receives them, without added references: they stay valid while the bag lives.
  void GetRoots(KORListPtrKORBaseUnknown& roots) const;
  /// @brief Adds an object (the operations that fill the bag call it); the bag takes its own reference.
  /// @param object the object.
  void AddRoot(KORBaseUnknown* object);
  /// @brief The number of objects.
  /// @return it.
  int GetSize() const;

 private:
  struct Impl;
  Impl* _Impl;
};
