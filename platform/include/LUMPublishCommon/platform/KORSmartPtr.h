#pragma once
#include <type_traits>
#include <utility>

#include "KORBaseUnknown.h"

// Smart pointer of the host's object model (the `_var` types). Built from a pointer of its own
// interface it adds a reference; built or assigned from any other object it queries the interface.
// It releases what it holds on destruction.
template <class T>
class KORSmartPtr {
 public:
  KORSmartPtr() = default;
  KORSmartPtr(std::nullptr_t) {}
  KORSmartPtr(T* p) : _Ptr(p) {
    if (_Ptr) _Ptr->AddRef();
  }
  template <class U>
    requires(!std::is_same_v<U, T>)
  KORSmartPtr(U* other) {
    QueryFrom(other);
  }
  KORSmartPtr(const KORSmartPtr& other) : KORSmartPtr(other._Ptr) {}
  KORSmartPtr(KORSmartPtr&& other) noexcept : _Ptr(std::exchange(other._Ptr, nullptr)) {}
  template <class U>
    requires(!std::is_same_v<U, T>)
  KORSmartPtr(const KORSmartPtr<U>& other) {
    QueryFrom(other.get());
  }
  ~KORSmartPtr() { reset(); }

  KORSmartPtr& operator=(const KORSmartPtr& other) {
    KORSmartPtr copy(other);
    swap(copy);
    return *this;
  }
  KORSmartPtr& operator=(KORSmartPtr&& other) noexcept {
    KORSmartPtr moved(std::move(other));
    swap(moved);
    return *this;
  }
  template <class U>
  KORSmartPtr& operator=(U* other) {
    KORSmartPtr copy(other);
    swap(copy);
    return *this;
  }
  KORSmartPtr& operator=(std::nullptr_t) {
    reset();
    return *this;
  }

  void reset() {
    if (_Ptr) std::exchange(_Ptr, nullptr)->Release();
  }
  // Takes over a pointer that already carries a reference for this holder.
  void adopt(T* p) {
    reset();
    _Ptr = p;
  }
  // Hands the reference to the caller.
  T* detach() { return std::exchange(_Ptr, nullptr); }
  void swap(KORSmartPtr& other) noexcept { std::swap(_Ptr, other._Ptr); }

  T* get() const { return _Ptr; }
  T* operator->() const { return _Ptr; }
  T& operator*() const { return *_Ptr; }
  explicit operator bool() const { return _Ptr != nullptr; }
  operator T*() const { return _Ptr; }

 private:
  template <class U>
  void QueryFrom(U* other) {
    void* out = nullptr;
    if (other && other->QueryInterface(T::ClassId(), &out) >= 0) _Ptr = static_cast<T*>(out);
  }

  T* _Ptr = nullptr;
};

using KORBaseUnknown_var = KORSmartPtr<KORBaseUnknown>;
