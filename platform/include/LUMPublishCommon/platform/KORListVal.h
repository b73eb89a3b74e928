#pragma once
#include <cstddef>
#include <utility>
#include <vector>

/// @file
/// The host's value list.

/// @brief The host's list of values, with 1-based positions. It owns copies of its values.
/// @tparam T the value type; Locate needs `==` on it.
template <class T>
class KORListVal {
 public:
  /// @brief The number of values.
  /// @return the size; the last position.
  int Size() const { return static_cast<int>(_Items.size()); }
  /// @brief Appends a copy of a value.
  /// @param value the value.
  void Append(const T& value) { _Items.push_back(value); }
  /// @brief Appends a value, moved in.
  /// @param value the value.
  void Append(T&& value) { _Items.push_back(std::move(value)); }
  /// @brief Appends copies of every value of another list, in its order.
  /// @param other the list appended (may be this one's copy, not this one).
  void Append(const KORListVal& other) { _Items.insert(_Items.end(), other._Items.begin(), other._Items.end()); }
  /// @brief The value at a position.
  /// @param position 1 to Size(); any other position is a programming error (std::out_of_range).
  /// @return the value, valid until the list changes.
  T& operator[](int position) { return _Items.at(static_cast<std::size_t>(position - 1)); }
  /// @brief The value at a position.
  /// @param position 1 to Size(); any other position is a programming error (std::out_of_range).
  /// @return the value, valid until the list changes.
  const T& operator[](int position) const { return _Items.at(static_cast<std::size_t>(position - 1)); }
  /// @brief Where a value is.
  /// @param value the value looked for, compared with `==` (for texts: exactly, letter case included).
  /// @param from the first position looked at (below 1 counts as 1).
  /// @return the 1-based position of the first equal value at or after `from`; 0 when none.
  int Locate(const T& value, int from = 1) const {
    for (int i = from < 1 ? 1 : from; i <= Size(); ++i)
      if (_Items[static_cast<std::size_t>(i - 1)] == value) return i;
    return 0;
  }
  /// @brief Removes the value at a position; the later ones move up one.
  /// @param position 1 to Size().
  void RemovePosition(int position) { _Items.erase(_Items.begin() + (position - 1)); }
  /// @brief Removes every value.
  void RemoveAll() { _Items.clear(); }

  /// @brief For range loops.
  /// @return an iterator to the first value.
  auto begin() { return _Items.begin(); }
  /// @brief For range loops.
  /// @return an iterator past the last value.
  auto end() { return _Items.end(); }
  /// @brief For range loops.
  /// @return an iterator to the first value.
  auto begin() const { return _Items.begin(); }
  /// @brief For range loops.
  /// @return an iterator past the last value.
  auto end() const { return _Items.end(); }

 private:
  std::vector<T> _Items;
};
