#pragma once
#include <cstddef>
#include <vector>

/// @file
/// The host's pointer list.

/// @brief The host's list of pointers, with 1-based positions.
///
/// It adds and releases no reference itself: whoever appends a counted pointer says who owns that
/// reference (the host's lists of components hold one reference per element, given back with
/// KORReleaseAll).
/// @tparam T the pointed type.
template <class T>
class KORListPtr {
 public:
  /// @brief The number of pointers.
  /// @return the size; the last position.
  int Size() const { return static_cast<int>(_Items.size()); }
  /// @brief Appends a pointer; no reference is added.
  /// @param p the pointer; may be null.
  void Append(T* p) { _Items.push_back(p); }
  /// @brief The pointer at a position, to read or replace.
  /// @param position 1 to Size(); any other position is a programming error (std::out_of_range).
  /// @return the element.
  T*& operator[](int position) { return _Items.at(static_cast<std::size_t>(position - 1)); }
  /// @brief The pointer at a position.
  /// @param position 1 to Size(); any other position is a programming error (std::out_of_range).
  /// @return the pointer, without a reference for the caller.
  T* operator[](int position) const { return _Items.at(static_cast<std::size_t>(position - 1)); }
  /// @brief Where a pointer is.
  /// @param p the pointer looked for.
  /// @param from the first position looked at (below 1 counts as 1).
  /// @return the 1-based position of the first equal pointer at or after `from`; 0 when none.
  int Locate(const T* p, int from = 1) const {
    for (int i = from < 1 ? 1 : from; i <= Size(); ++i)
      if (_Items[static_cast<std::size_t>(i - 1)] == p) return i;
    return 0;
  }
  /// @brief Removes the pointer at a position (no release); the later ones move up one.
  /// @param position 1 to Size().
  void RemovePosition(int position) { _Items.erase(_Items.begin() + (position - 1)); }
  /// @brief Removes every pointer, releasing none.
  void RemoveAll() { _Items.clear(); }

 private:
  std::vector<T*> _Items;
};

/// @brief Gives back the references a list holds: releases every non-null element from the last
///   to the first, then empties the list.
/// @tparam T a type with Release(), such as a component interface.
/// @param list the list; empty afterwards.
template <class T>
void KORReleaseAll(KORListPtr<T>& list) {
  for (int i = list.Size(); i >= 1; --i)
    if (T* p = list[i]) p->Release();
  list.RemoveAll();
}
