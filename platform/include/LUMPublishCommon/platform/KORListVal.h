#pragma once
#include <cstddef>
#include <utility>
#include <vector>

// The host's value list, with 1-based positions.
template <class T>
class KORListVal {
 public:
  int Size() const { return static_cast<int>(_Items.size()); }
  void Append(const T& value) { _Items.push_back(value); }
  void Append(T&& value) { _Items.push_back(std::move(value)); }
  void Append(const KORListVal& other) { _Items.insert(_Items.end(), other._Items.begin(), other._Items.end()); }
  // Element at a 1-based position; a position outside 1..Size() is a programming error.
  T& operator[](int position) { return _Items.at(static_cast<std::size_t>(position - 1)); }
  const T& operator[](int position) const { return _Items.at(static_cast<std::size_t>(position - 1)); }
  // 1-based position of the first element equal to `value` at or after `from`; 0 when none.
  int Locate(const T& value, int from = 1) const {
    for (int i = from < 1 ? 1 : from; i <= Size(); ++i)
      if (_Items[static_cast<std::size_t>(i - 1)] == value) return i;
    return 0;
  }
  void RemovePosition(int position) { _Items.erase(_Items.begin() + (position - 1)); }
  void RemoveAll() { _Items.clear(); }

  auto begin() { return _Items.begin(); }
  auto end() { return _Items.end(); }
  auto begin() const { return _Items.begin(); }
  auto end() const { return _Items.end(); }

 private:
  std::vector<T> _Items;
};
