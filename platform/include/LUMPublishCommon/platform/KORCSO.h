#pragma once
#include "KORBaseUnknown.h"

/// @file
/// Current selection sets.

class KORPathElement;
class KORSO;

/// @brief The current selection set of an editor: an ordered set of selected paths. Interactive thread.
class ExportedByKORPlatform KORCSO : public KORBaseUnknown {
 public:
  /// @brief An empty set with one reference, its maker's.
  KORCSO();
  /// @brief Releases its paths.
  ~KORCSO() override;

  /// @brief The number of paths.
  /// @return it (0: empty).
  int GetSize() const;
  /// @brief Starts a walk over the elements, in selection order.
  void InitElementList();
  /// @brief The next element of the walk.
  /// @return it, owned by the set (no reference for the caller); null at the end.
  KORPathElement* NextElement();

  /// @brief Adds a path at the end; the set takes its own reference.
  /// @param path the path.
  void AddElement(KORPathElement* path);
  /// @brief Removes every path.
  void Empty();
  /// @brief Adds the paths of a set of objects, so a command that adds what its agent took from this
  ///   very set does not select anything twice.
  /// @param objects the paths; null is ignored.
  /// @param mode 1: only those not in the set already.
  void AddSO(KORSO* objects, int mode = 1);

 private:
  struct Impl;
  Impl* _Impl;
};
