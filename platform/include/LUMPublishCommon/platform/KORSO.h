#pragma once
#include "KORBaseUnknown.h"

/// @file
/// Sets of selected objects.

class KORPathElement;

/// @brief A set of selected objects: the paths a selection agent took, in order.
class ExportedByKORPlatform KORSO : public KORBaseUnknown {
 public:
  /// @brief An empty set with one reference, its maker's.
  KORSO();
  /// @brief Releases its paths.
  ~KORSO() override;
  KORSO(const KORSO&) = delete;
  KORSO& operator=(const KORSO&) = delete;

  /// @brief The number of paths.
  /// @return it.
  int GetSize() const;
  /// @brief A path.
  /// @param position 1 to GetSize().
  /// @return it, without a reference for the caller; null out of range.
  KORPathElement* Get(int position) const;
  /// @brief Adds a path at the end; the set takes its own reference.
  /// @param path the path.
  void AddElement(KORPathElement* path);

 private:
  struct Impl;
  Impl* _Impl;
};
