/*
 * Gives reference-counted objects their lifetime: the constructors enter the object in the
 * live-object registry, the destructor takes it out, and Release deletes it when the count reaches
 * zero.
 */
#include <LUMPublishCommon/platform/KORBaseUnknown.h>

#include <new>

#include "KORLiveObjects.h"

const IID IID_KORBaseUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

KORBaseUnknown::KORBaseUnknown() { KORLiveObjects::Register(this); }

// A copy is a new object with its own single reference.
KORBaseUnknown::KORBaseUnknown(const KORBaseUnknown&) { KORLiveObjects::Register(this); }

// The count and the registration belong to the object, not to its value, so assignment leaves both
// alone.
KORBaseUnknown& KORBaseUnknown::operator=(const KORBaseUnknown&) { return *this; }

KORBaseUnknown::~KORBaseUnknown() { KORLiveObjects::Unregister(this); }

HRESULT KORBaseUnknown::QueryInterface(const IID& iid, void** out) {
  return KORQueryAs<KORBaseUnknown>(this, iid, out);
}

unsigned long KORBaseUnknown::AddRef() { return ++_RefCount; }

unsigned long KORBaseUnknown::Release() {
  // Kept in a local because the member is gone after the delete.
  const unsigned long left = --_RefCount;
  if (left == 0) delete this;
  return left;
}

const IID& KORBaseUnknown::ClassId() { return IID_KORBaseUnknown; }
const char* KORBaseUnknown::ClassName() { return "KORBaseUnknown"; }

// Because this is noexcept, a null answer makes the new expression skip the constructor and yield
// null, so nothing is registered.
void* KORBaseUnknown::operator new(std::size_t size) noexcept {
  if (KORLiveObjects::ConsumeAllocationFailure()) return nullptr;
  return ::operator new(size, std::nothrow);
}

void KORBaseUnknown::operator delete(void* p) noexcept { ::operator delete(p); }
