#include <LUMPublishCommon/platform/KORPathElement.h>

KORPathElement::KORPathElement(const KORListValKORBaseUnknown_var& objectsFromRoot) : _Objects(objectsFromRoot) {}

KORPathElement::~KORPathElement() = default;

int KORPathElement::GetSize() const { return _Objects.Size(); }

KORBaseUnknown* KORPathElement::FindInPath(const IID& iid) const {
  for (int i = _Objects.Size(); i >= 1; --i) {
    KORBaseUnknown* object = _Objects[i].get();
    void* found = nullptr;
    if (!object || object->QueryInterface(iid, &found) < 0 || !found) continue;
    // The query added the reference the caller gets; answer the object itself.
    return object;
  }
  return nullptr;
}
