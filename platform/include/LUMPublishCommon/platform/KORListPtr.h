#pragma once
#include <cstddef>
#include <vector>

// The host's pointer list, with 1-based positions. It adds and releases no reference itself;
// whoever appends a counted pointer says who owns that reference.
template <class T>
class KORListPtr {
 public:
  int Size() const { return static_cast<int>(_Items.size()); }
  void Append(T* p) { _Items.push_back(p); }
  T*& operator[](int position) { return _Items.at(static_cast<std::size_t>(position - 1)); }
  T* operator[](int position) const { return _Items.at(static_cast<std::size_t>(position - 1)); }
  int Locate(const T* p, int from = 1) const {
    for (int i = from < 1 ? 1 : from; i <= Size(); ++i)
      if (_Items[static_cast<std::size_t>(i - 1)] == p) return i;
    return 0;
  }
  void RemovePosition(int position) { _Items.erase(_Items.begin() + (position - 1)); }
  void RemoveAll() { _Items.clear(); }

 private:
  std::vector<T*> _Items;
};

// Releases every non-null element from the last to the first, then empties the list.
template <class T>
void KORReleaseAll(KORListPtr<T>& list) {
  for (int i = list.Size(); i >= 1; --i)
    if (T* p = list[i]) p->Release();
  list.RemoveAll();
}
