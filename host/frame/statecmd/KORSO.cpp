/*
 * An ordered list of path elements, read by positions counted from 1, that holds one reference on
 * each until it is destroyed.
 */
#include <LUMPublishCommon/platform/KORPathElement.h>
#include <LUMPublishCommon/platform/KORSO.h>

#include <new>
#include <vector>

struct KORSO::Impl {
  std::vector<KORPathElement*> Paths;  // one reference each
};

// If this allocation fails the list behaves as empty: size 0, null from Get, additions ignored.
KORSO::KORSO() : _Impl(new (std::nothrow) Impl) {}

KORSO::~KORSO() {
  if (_Impl)
    for (auto it = _Impl->Paths.rbegin(); it != _Impl->Paths.rend(); ++it) (*it)->Release();
  delete _Impl;
}

int KORSO::GetSize() const { return _Impl ? static_cast<int>(_Impl->Paths.size()) : 0; }

KORPathElement* KORSO::Get(int position) const {
  if (position < 1 || position > GetSize()) return nullptr;
  return _Impl->Paths[static_cast<std::size_t>(position - 1)];
}

void KORSO::AddElement(KORPathElement* path) {
  if (!_Impl || !path) return;
  path->AddRef();
  _Impl->Paths.push_back(path);
}
