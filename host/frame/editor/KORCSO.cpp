/*
 * Keeps an ordered list of path elements, with one reference to each, and a single read position
 * shared by all callers. InitElementList rewinds it and NextElement then walks to a final null.
 */
#include <LUMPublishCommon/platform/KORCSO.h>
#include <LUMPublishCommon/platform/KORPathElement.h>
#include <LUMPublishCommon/platform/KORSO.h>

#include <algorithm>

#include <new>
#include <vector>

struct KORCSO::Impl {
  std::vector<KORPathElement*> Elements;  // one reference each
  std::size_t Next = 0;
};

// The allocation may give null; the methods check for that and behave like an empty list.
KORCSO::KORCSO() : _Impl(new (std::nothrow) Impl) {}

KORCSO::~KORCSO() {
  Empty();
  delete _Impl;
}

int KORCSO::GetSize() const { return _Impl ? static_cast<int>(_Impl->Elements.size()) : 0; }

void KORCSO::InitElementList() {
  if (_Impl) _Impl->Next = 0;
}

KORPathElement* KORCSO::NextElement() {
  if (!_Impl || _Impl->Next >= _Impl->Elements.size()) return nullptr;
  // The caller gets no reference of its own, so it must add one to keep the element past Empty.
  return _Impl->Elements[_Impl->Next++];
}

void KORCSO::AddElement(KORPathElement* path) {
  if (!_Impl || !path) return;
  path->AddRef();
  _Impl->Elements.push_back(path);
}

void KORCSO::Empty() {
  if (!_Impl) return;
  for (auto it = _Impl->Elements.rbegin(); it != _Impl->Elements.rend(); ++it) (*it)->Release();
  _Impl->Elements.clear();
  _Impl->Next = 0;
}

void KORCSO::AddSO(KORSO* objects, int) {
  if (!_Impl || !objects) return;
  // Positions count from 1. Elements already listed are skipped here, while a direct AddElement
  // accepts duplicates.
  for (int i = 1; i <= objects->GetSize(); ++i) {
    KORPathElement* path = objects->Get(i);
    if (path && std::find(_Impl->Elements.begin(), _Impl->Elements.end(), path) == _Impl->Elements.end())
      AddElement(path);
  }
}
