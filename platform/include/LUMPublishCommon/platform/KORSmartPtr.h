#pragma once
#include <type_traits>
#include <utility>

#include "KORBaseUnknown.h"

/// @file
/// The smart pointer of the host's object model.

/// @brief Smart pointer of the host's object model (the `_var` types).
///
/// Built from a pointer of its own interface it adds a reference; built or assigned from any other
/// object it asks that object for the interface (QueryInterface), holding null when it has none. It
/// releases what it holds when it goes.
/// @tparam T the interface held; T::ClassId() names it for the queries.
template <class T>
class KORSmartPtr {
 public:
  /// @brief Holds nothing.
  KORSmartPtr() = default;
  /// @brief Holds nothing.
  KORSmartPtr(std::nullptr_t) {}
  /// @brief Holds `p`, with a reference added.
  /// @param p the object; may be null.
  KORSmartPtr(T* p) : _Ptr(p) {
    if (_Ptr) _Ptr->AddRef();
  }
  /// @brief Holds `other` as T, with the reference its QueryInterface added; null when it lacks T.
  /// @tparam U another type.
  /// @param other the object asked; may be null.
  template <class U>
    requires(!std::is_same_v<U, T>)
  KORSmartPtr(U* other) {
    QueryFrom(other);
  }
  /// @brief Holds what `other` holds, with a reference of its own.
  /// @param other the pointer copied.
  KORSmartPtr(const KORSmartPtr& other) : KORSmartPtr(other._Ptr) {}
  /// @brief Takes over what `other` held, with its reference; `other` holds nothing afterwards.
  /// @param other the pointer moved from.
  KORSmartPtr(KORSmartPtr&& other) noexcept : _Ptr(std::exchange(other._Ptr, nullptr)) {}
  /// @brief Holds what `other` holds as T, queried; null when it lacks T.
  /// @tparam U another interface.
  /// @param other the pointer asked.
  template <class U>
    requires(!std::is_same_v<U, T>)
  KORSmartPtr(const KORSmartPtr<U>& other) {
    QueryFrom(other.get());
  }
  /// @brief Releases what it holds.
  ~KORSmartPtr() { reset(); }

  /// @brief Holds what `other` holds, with a reference of its own; releases what it held.
  /// @param other the pointer copied.
  /// @return this pointer.
  KORSmartPtr& operator=(const KORSmartPtr& other) {
    KORSmartPtr copy(other);
    swap(copy);
    return *this;
  }
  /// @brief Takes over what `other` held; releases what it held.
  /// @param other the pointer moved from.
  /// @return this pointer.
  KORSmartPtr& operator=(KORSmartPtr&& other) noexcept {
    KORSmartPtr moved(std::move(other));
    swap(moved);
    return *this;
  }
  /// @brief Holds `other` (a T with a reference added, any other type queried); releases what it
  ///   held.
  /// @tparam U the type of `other`.
  /// @param other the object; may be null.
  /// @return this pointer.
  template <class U>
  KORSmartPtr& operator=(U* other) {
    KORSmartPtr copy(other);
    swap(copy);
    return *this;
  }
  /// @brief Releases what it holds and holds nothing.
  /// @return this pointer.
  KORSmartPtr& operator=(std::nullptr_t) {
    reset();
    return *this;
  }

  /// @brief Releases what it holds and holds nothing.
  void reset() {
    if (_Ptr) std::exchange(_Ptr, nullptr)->Release();
  }
  /// @brief Takes over a pointer that already carries a reference for this holder (no reference is
  ///   added); releases what it held.
  /// @param p the object; may be null.
  void adopt(T* p) {
    reset();
    _Ptr = p;
  }
  /// @brief Hands the reference to the caller and holds nothing.
  /// @return the object, whose reference the caller now releases; null when it held nothing.
  T* detach() { return std::exchange(_Ptr, nullptr); }
  /// @brief Exchanges what the two hold.
  /// @param other the other pointer.
  void swap(KORSmartPtr& other) noexcept { std::swap(_Ptr, other._Ptr); }

  /// @brief The object, no reference for the caller.
  /// @return the object or null.
  T* get() const { return _Ptr; }
  /// @brief Member access; the pointer must not be null (a null one is the host's null-reference
  ///   error).
  /// @return the object.
  T* operator->() const { return _Ptr; }
  /// @brief The object; the pointer must not be null.
  /// @return the object.
  T& operator*() const { return *_Ptr; }
  /// @brief Whether it holds an object.
  /// @return true when not null.
  explicit operator bool() const { return _Ptr != nullptr; }
  /// @brief The object, no reference for the caller.
  /// @return the object or null.
  operator T*() const { return _Ptr; }

 private:
  template <class U>
  void QueryFrom(U* other) {
    void* out = nullptr;
    if (other && other->QueryInterface(T::ClassId(), &out) >= 0) _Ptr = static_cast<T*>(out);
  }

  T* _Ptr = nullptr;
};

/// A smart pointer to any object of the object model.
using KORBaseUnknown_var = KORSmartPtr<KORBaseUnknown>;
