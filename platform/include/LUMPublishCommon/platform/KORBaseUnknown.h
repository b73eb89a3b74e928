#pragma once
#include <atomic>
#include <cstddef>

#include "KORGuid.h"
#include "KORPlatformExport.h"
#include "KORResult.h"

/// @file
/// The host's reference-counted object base.

class KORMetaClass;

/// The interface identifier of KORBaseUnknown.
extern ExportedByKORPlatform const IID IID_KORBaseUnknown;

/// @brief The host's reference-counted object base.
///
/// An object starts with one reference, held by its maker; AddRef adds one, Release gives one back
/// and frees the object when the last one goes. Whoever obtains an interface pointer releases it on
/// every path. Every live instance is counted by the host, so a test can prove that a flow leaves
/// nothing behind. The count may be changed from any thread; everything else of an object runs on
/// the interactive thread unless its class says otherwise.
class ExportedByKORPlatform KORBaseUnknown {
 public:
  /// @brief Makes the object with one reference, its maker's.
  KORBaseUnknown();
  /// @brief A new object with one reference of its own (the count is not copied).
  /// @param other the object copied.
  KORBaseUnknown(const KORBaseUnknown& other);
  /// @brief Assignment; the reference count stays this object's.
  /// @param other the object assigned.
  /// @return this object.
  KORBaseUnknown& operator=(const KORBaseUnknown& other);
  /// @brief Reached through Release() when the last reference goes; never delete a counted object directly.
  virtual ~KORBaseUnknown();

  /// @brief Asks the object for an interface. Derived classes extend it for their interfaces
  ///   (KORQueryAs helps).
  /// @param iid the interface.
  /// @param[out] out the object as that interface, with an added reference for the caller; null
  ///   when it has none.
  /// @retval S_OK the object implements the interface.
  /// @retval E_NOINTERFACE it does not.
  /// @retval E_INVALIDARG `out` is null.
  virtual HRESULT QueryInterface(const IID& iid, void** out);
  /// @brief Adds a reference.
  /// @return the count afterwards.
  virtual unsigned long AddRef();
  /// @brief Gives a reference back; frees the object when it was the last.
  /// @return the count afterwards (0: the object is gone).
  virtual unsigned long Release();

  /// @brief The interface identifier.
  /// @return IID_KORBaseUnknown.
  static const IID& ClassId();
  /// @brief The class name.
  /// @return "KORBaseUnknown".
  static const char* ClassName();
  /// @brief The class description in the host's object dictionary.
  /// @return the description, made on the first call and never freed.
  static KORMetaClass* MetaObject();

  /// @brief The object heap: answers null instead of throwing when no memory is obtained, so a
  ///   maker tests the pointer (`new` of a counted class never throws).
  /// @param size the size of the object.
  /// @return the storage, or null.
  static void* operator new(std::size_t size) noexcept;
  /// @brief Frees storage of the object heap (Release calls it).
  /// @param p the storage.
  static void operator delete(void* p) noexcept;
  /// @brief Placement form.
  /// @param size ignored.
  /// @param place the storage.
  /// @return `place`.
  static void* operator new(std::size_t size, void* place) noexcept { return place; }
  /// @brief Placement form; does nothing.
  static void operator delete(void*, void*) noexcept {}

 private:
  std::atomic<unsigned long> _RefCount{1};
};

/// @brief Helper of QueryInterface overrides: answers `self` as the requested interface when `iid`
///   names one of the listed types it derives from,
///   `return KORQueryAs<KORIFoo, KORBaseUnknown>(this, iid, out);`.
/// @tparam Interfaces the interfaces `self` implements, each with ClassId().
/// @tparam Self the object's class.
/// @param self the object.
/// @param iid the interface asked for.
/// @param[out] out the object as that interface with an added reference, else null.
/// @retval S_OK `iid` is one of them.
/// @retval E_NOINTERFACE it is none of them.
/// @retval E_INVALIDARG `out` is null.
template <class... Interfaces, class Self>
HRESULT KORQueryAs(Self* self, const IID& iid, void** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  ((iid == Interfaces::ClassId() ? (void)(*out = static_cast<Interfaces*>(self)) : (void)0), ...);
  if (!*out) return E_NOINTERFACE;
  self->AddRef();
  return S_OK;
}
