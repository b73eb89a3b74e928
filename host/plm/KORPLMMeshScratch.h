#pragma once
#include <cstddef>
#include <new>

// Temporary memory of the mesh simplification: a block each thread keeps from one part to the
// next, taken and given back in stack order, as the mesh library does with its own temporaries
// (which are routed here). A part reuses the pages the thread's last part touched, so there are no
// page faults and no unmapping that stalls the other threads, and a thread holds what its largest
// part needs. What does not fit in the block comes from the heap.
namespace KORPLMMeshScratch {
// Routes the mesh library's temporaries through the calling thread's block; once per process.
void Install();
// Makes the calling thread's block hold at least `bytes`; only while nothing is taken from it.
void Reserve(std::size_t bytes);
// Gives the calling thread's block back to the system (a thread's block goes when it ends, too).
void Release();
// Memory from the calling thread's block, or from the heap (throws std::bad_alloc).
void* Take(std::size_t bytes);
// Gives back what Take answered, the last taken first.
void Give(void* memory);
}  // namespace KORPLMMeshScratch

// `count` values of a trivial type from the thread's block, given back when the array goes.
template <class T>
class KORPLMScratchArray {
 public:
  explicit KORPLMScratchArray(std::size_t count)
      : _Data(static_cast<T*>(KORPLMMeshScratch::Take(count * sizeof(T)))), _Count(count) {}
  ~KORPLMScratchArray() { KORPLMMeshScratch::Give(_Data); }
  KORPLMScratchArray(const KORPLMScratchArray&) = delete;
  KORPLMScratchArray& operator=(const KORPLMScratchArray&) = delete;

  T* data() { return _Data; }
  const T* data() const { return _Data; }
  std::size_t size() const { return _Count; }
  T& operator[](std::size_t i) { return _Data[i]; }
  const T& operator[](std::size_t i) const { return _Data[i]; }

 private:
  T* _Data;
  std::size_t _Count;
};
