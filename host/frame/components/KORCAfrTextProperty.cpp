/*
 * Stores one named text of a component and converts between it and the boxed objects of the
 * property interface. Setting unboxes, stores and then tells the owner; reading makes a box from
 * the stored text. The owner is an uncounted pointer that its destructor clears, after which the
 * property still answers its text.
 */
#include "host/frame/components/KORCAfrTextProperty.h"

#include <LUMPublishCommon/platform/KORBoxingOfKORUnicodeString.h>

#include "host/frame/components/KORCAfrFrameComponent.h"
#include "host/frame/window/KORFrmJournal.h"

KORCAfrTextProperty::KORCAfrTextProperty(KORCAfrFrameComponent* owner, std::string name, KORUnicodeString value)
    : _Owner(owner), _Name(std::move(name)), _Value(std::move(value)) {}

HRESULT KORCAfrTextProperty::QueryInterface(const IID& iid, void** out) {
  return KORQueryAs<KORICAfrProperty, KORBaseUnknown>(this, iid, out);
}

unsigned long KORCAfrTextProperty::Release() {
  if (!KORFrmJournal::TellsReleases()) return KORICAfrProperty::Release();
  // Both texts are taken first because the release may destroy this property.
  const std::string what = "Release property " + _Name, owner = OwnerPath();
  const unsigned long left = KORICAfrProperty::Release();
  KORFrmJournal::AddRelease(owner, what + ", " + std::to_string(left) + " left");
  return left;
}

std::string KORCAfrTextProperty::OwnerPath() const { return _Owner ? _Owner->Path() : "(no owner)"; }

KORString KORCAfrTextProperty::GetPropertyName() { return KORString(_Name); }

HRESULT KORCAfrTextProperty::SetPropertyValue(const KORBaseUnknown_var& value, unsigned char) {
  KORUnicodeString text;
  // A value that cannot be unboxed as text is refused before anything changes, so the old text
  // stays.
  if (KORBoxingOfKORUnicodeString::Unbox(value, text) < 0) return E_INVALIDARG;
  if (KORFrmJournal::TellsCalls()) KORFrmJournal::AddComponentCall(OwnerPath(), "SetPropertyValue " + _Name);
  _Value = text;
  // Told after storing, so an owner that reads Text() in its handler sees the new value. Setting
  // an equal text tells it again.
  if (_Owner) _Owner->OnPropertyChanged(_Name, _Value);
  return S_OK;
}

HRESULT KORCAfrTextProperty::GetPropertyValue(KORBaseUnknown_var& value) {
  value = KORBoxingOfKORUnicodeString::Box(_Value);
  return value ? S_OK : E_OUTOFMEMORY;
}
