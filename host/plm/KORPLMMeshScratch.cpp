#include "host/plm/KORPLMMeshScratch.h"

#include <cstdint>
#include <meshoptimizer.h>
#include <mutex>
#include <sys/mman.h>

namespace {

constexpr std::size_t kAlignment = 64;

struct Block {
  char* Base = nullptr;
  std::size_t Capacity = 0;
  std::size_t Used = 0;

  ~Block() { Unmap(); }
  void Unmap() {
    if (Base) ::munmap(Base, Capacity);
    Base = nullptr;
    Capacity = Used = 0;
  }
  bool Holds(const void* memory) const {
    const auto at = reinterpret_cast<std::uintptr_t>(memory), base = reinterpret_cast<std::uintptr_t>(Base);
    return Base && at >= base && at < base + Capacity;
  }
};

thread_local Block block;

void* Allocate(std::size_t bytes) { return KORPLMMeshScratch::Take(bytes); }
void Deallocate(void* memory) { KORPLMMeshScratch::Give(memory); }

}  // namespace

namespace KORPLMMeshScratch {

void Install() {
  static std::once_flag once;
  std::call_once(once, [] { meshopt_setAllocator(Allocate, Deallocate); });
}

void Reserve(std::size_t bytes) {
  if (block.Used || block.Capacity >= bytes) return;
  block.Unmap();
  // Mapped, not from the heap: its pages are taken as they are touched and go back at once.
  void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return;  // the heap will do
  block.Base = static_cast<char*>(memory);
  block.Capacity = bytes;
}

void Release() {
  if (!block.Used) block.Unmap();
}

void* Take(std::size_t bytes) {
  bytes = bytes ? bytes : 1;  // every answer a place of its own, inside the block or not
  const std::size_t rounded = (bytes + kAlignment - 1) / kAlignment * kAlignment;
  if (block.Base && rounded >= bytes && block.Capacity - block.Used >= rounded) {
    void* memory = block.Base + block.Used;
    block.Used += rounded;
    return memory;
  }
  return ::operator new(bytes);
}

void Give(void* memory) {
  if (block.Holds(memory)) block.Used = static_cast<std::size_t>(static_cast<char*>(memory) - block.Base);
  else ::operator delete(memory);
}

}  // namespace KORPLMMeshScratch
