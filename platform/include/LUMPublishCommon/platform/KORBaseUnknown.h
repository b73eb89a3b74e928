#pragma once
#include <atomic>
#include <cstddef>

#include "KORGuid.h"
#include "KORPlatformExport.h"
#include "KORResult.h"

class KORMetaClass;

extern ExportedByKORPlatform const IID IID_KORBaseUnknown;

// The host's reference-counted object base. Objects start with one reference held by their
// creator; Release frees the object when the last reference goes. Every live instance is counted
// by the host, so tests can prove that a flow leaves nothing behind.
class ExportedByKORPlatform KORBaseUnknown {
 public:
  KORBaseUnknown();
  KORBaseUnknown(const KORBaseUnknown& other);
  KORBaseUnknown& operator=(const KORBaseUnknown& other);
  virtual ~KORBaseUnknown();

  // Answers S_OK and an added reference in *out when the object implements the interface,
  // E_NOINTERFACE and a null *out otherwise. Derived classes extend it for their interfaces.
  virtual HRESULT QueryInterface(const IID& iid, void** out);
  virtual unsigned long AddRef();
  virtual unsigned long Release();

  static const IID& ClassId();
  static const char* ClassName();
  // The class description in the host's object dictionary (made on first call, never freed).
  static KORMetaClass* MetaObject();

  // Allocation answers null instead of throwing when no memory is obtained, so a creator can
  // test the pointer (the host's convention for its object heap).
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* p) noexcept;
  static void* operator new(std::size_t size, void* place) noexcept { return place; }
  static void operator delete(void*, void*) noexcept {}

 private:
  std::atomic<unsigned long> _RefCount{1};
};

// Answers `self` as the requested interface when iid names one of the types it derives from.
// Helper for QueryInterface overrides: `return KORQueryAs<KORIFoo, KORBaseUnknown>(this, iid, out);`
template <class... Interfaces, class Self>
HRESULT KORQueryAs(Self* self, const IID& iid, void** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  ((iid == Interfaces::ClassId() ? (void)(*out = static_cast<Interfaces*>(self)) : (void)0), ...);
  if (!*out) return E_NOINTERFACE;
  self->AddRef();
  return S_OK;
}
