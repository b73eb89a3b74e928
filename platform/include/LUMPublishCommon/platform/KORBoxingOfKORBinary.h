#pragma once
#include "KORBinary.h"
#include "KORSmartPtr.h"

// Boxes a byte buffer (the bytes of a page notification) and back.
class ExportedByKORPlatform KORBoxingOfKORBinary {
 public:
  // A new boxed copy of the bytes, or null when it could not be allocated.
  static KORBaseUnknown_var Box(const KORBinary& value);
  // S_OK and a copy of the bytes when `boxed` holds bytes; E_INVALIDARG and `value` unchanged
  // otherwise.
  static HRESULT Unbox(const KORBaseUnknown_var& boxed, KORBinary& value);
};
