/*
 * Keeps named strings in a map behind a private pointer; copying a bundle duplicates the whole
 * map, so later changes to one copy do not show in the other.
 */
#include <LUMPublishCommon/platform/KORAfrPropertyBundle.h>

#include <map>

struct KORAfrPropertyBundle::Impl {
  std::map<KORString, KORString> properties;
};

KORAfrPropertyBundle::KORAfrPropertyBundle() : _Impl(new Impl) {}
KORAfrPropertyBundle::KORAfrPropertyBundle(const KORAfrPropertyBundle& other) : _Impl(new Impl(*other._Impl)) {}
KORAfrPropertyBundle& KORAfrPropertyBundle::operator=(const KORAfrPropertyBundle& other) {
  if (this != &other) *_Impl = *other._Impl;
  return *this;
}
KORAfrPropertyBundle::~KORAfrPropertyBundle() { delete _Impl; }

void KORAfrPropertyBundle::PutKORString(const KORString& name, const KORString& value) {
  // Putting a name again replaces its value, so Size counts distinct names.
  _Impl->properties[name] = value;
}

HRESULT KORAfrPropertyBundle::GetKORString(const KORString& name, KORString& value) const {
  auto it = _Impl->properties.find(name);
  // A miss leaves `value` untouched; callers must check the result first.
  if (it == _Impl->properties.end()) return E_FAIL;
  value = it->second;
  return S_OK;
}

int KORAfrPropertyBundle::Size() const { return static_cast<int>(_Impl->properties.size()); }
