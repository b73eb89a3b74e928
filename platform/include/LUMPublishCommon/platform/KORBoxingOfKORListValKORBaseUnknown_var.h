#pragma once
#include "KORListValKORBaseUnknown_var.h"
#include "KORSmartPtr.h"

// Boxes a list of object handles (the "SelectionList" header argument) and back.
class ExportedByKORPlatform KORBoxingOfKORListValKORBaseUnknown_var {
 public:
  // A new boxed copy of the list (its elements gain a reference), or null when it could not be
  // allocated.
  static KORBaseUnknown_var Box(const KORListValKORBaseUnknown_var& value);
  // S_OK and a copy of the list when `boxed` holds a list; E_INVALIDARG and `value` unchanged
  // otherwise.
  static HRESULT Unbox(const KORBaseUnknown_var& boxed, KORListValKORBaseUnknown_var& value);
};
