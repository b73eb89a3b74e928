#pragma once
#include "KORBaseUnknown.h"
#include "KORListValKORBaseUnknown_var.h"

// A selected path: the objects from the editor's root down to the object the user picked.
class ExportedByKORPlatform KORPathElement : public KORBaseUnknown {
 public:
  explicit KORPathElement(const KORListValKORBaseUnknown_var& objectsFromRoot);
  ~KORPathElement() override;

  int GetSize() const;
  // Searches the path from the picked object up to the root for an object that implements the
  // interface; answers that object with one reference for the caller, or null.
  KORBaseUnknown* FindInPath(const IID& iid) const;

 private:
  KORListValKORBaseUnknown_var _Objects;
};
