#pragma once
#include "KORSmartPtr.h"
#include "KORUnicodeString.h"

// Boxes a text into a reference-counted object (property values, header arguments) and back.
class ExportedByKORPlatform KORBoxingOfKORUnicodeString {
 public:
  // A new boxed copy of the text, or null when it could not be allocated.
  static KORBaseUnknown_var Box(const KORUnicodeString& value);
  // S_OK and the text when `boxed` holds a text; E_INVALIDARG and `value` unchanged otherwise.
  static HRESULT Unbox(const KORBaseUnknown_var& boxed, KORUnicodeString& value);
};
