#pragma once
#include "KORBaseUnknown.h"
#include "KORListValKORBaseUnknown_var.h"

/// @file
/// Selected paths.

/// @brief A selected path: the objects from the editor's root down to the object the user picked.
class ExportedByKORPlatform KORPathElement : public KORBaseUnknown {
 public:
  /// @brief A path with one reference, its maker's.
  /// @param objectsFromRoot the objects, the root first, the picked one last; each gets a reference.
  explicit KORPathElement(const KORListValKORBaseUnknown_var& objectsFromRoot);
  /// @brief Releases its objects.
  ~KORPathElement() override;

  /// @brief The number of objects.
  /// @return it.
  int GetSize() const;
  /// @brief Searches the path, from the picked object up to the root, for an object that implements an
  ///   interface.
  /// @param iid the interface.
  /// @return that object itself (not cast to the interface; query it, or cast it for a class you
///   know) with one reference for the caller, or null.
  KORBaseUnknown* FindInPath(const IID& iid) const;

 private:
  KORListValKORBaseUnknown_var _Objects;
};
