/*
 * Wraps strings, lists and binaries in reference-counted objects and gets them back out. The
 * public services differ only in the value type; each passes on to the two templates here. The
 * type of the box decides whether a value can be taken out: nothing is converted.
 */
#include <LUMPublishCommon/platform/KORBoxingOfKORBinary.h>
#include <LUMPublishCommon/platform/KORBoxingOfKORListValKORBaseUnknown_var.h>
#include <LUMPublishCommon/platform/KORBoxingOfKORUnicodeString.h>

#include "host/frame/commands/KORBoxedValues.h"

namespace {

template <class T>
KORBaseUnknown_var Box(const T& value) {
  KORBaseUnknown_var boxed;
  boxed.adopt(new KORBoxedValue<T>(value));
  return boxed;
}

template <class T>
HRESULT Unbox(const KORBaseUnknown_var& boxed, T& value) {
  // Boxes are host objects; a handle of any other kind is not one of them.
  const auto* box = dynamic_cast<const KORBoxedValue<T>*>(boxed.get());
  // A null pointer and a box of another type both end here, with `value` untouched.
  if (!box) return E_INVALIDARG;
  // Copied out, so the box keeps its value and can be unboxed again.
  value = box->Value();
  return S_OK;
}

}  // namespace

// The leading :: is needed: a plain Box would find this member first and not the template.
KORBaseUnknown_var KORBoxingOfKORUnicodeString::Box(const KORUnicodeString& value) { return ::Box(value); }
HRESULT KORBoxingOfKORUnicodeString::Unbox(const KORBaseUnknown_var& boxed, KORUnicodeString& value) {
  return ::Unbox(boxed, value);
}

KORBaseUnknown_var KORBoxingOfKORListValKORBaseUnknown_var::Box(const KORListValKORBaseUnknown_var& value) {
  return ::Box(value);
}
HRESULT KORBoxingOfKORListValKORBaseUnknown_var::Unbox(const KORBaseUnknown_var& boxed,
                                                       KORListValKORBaseUnknown_var& value) {
  return ::Unbox(boxed, value);
}

KORBaseUnknown_var KORBoxingOfKORBinary::Box(const KORBinary& value) { return ::Box(value); }
HRESULT KORBoxingOfKORBinary::Unbox(const KORBaseUnknown_var& boxed, KORBinary& value) {
  return ::Unbox(boxed, value);
}
