#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>

#include "host/plm/KORPLMMeshScratch.h"

namespace {

bool Within(const void* p, const void* base, std::size_t bytes) {
  const auto at = reinterpret_cast<std::uintptr_t>(p), from = reinterpret_cast<std::uintptr_t>(base);
  return at >= from && at < from + bytes;
}

TEST(MeshScratch, TakesFromTheBlockInStackOrderAndWhatDoesNotFitFromTheHeap) {
  std::thread([] {  // a thread of its own: its block goes with it
    KORPLMMeshScratch::Reserve(4096);
    void* a = KORPLMMeshScratch::Take(100);
    void* big = KORPLMMeshScratch::Take(5000);  // more than the block holds
    void* c = KORPLMMeshScratch::Take(100);
    EXPECT_TRUE(Within(c, a, 4096));
    EXPECT_FALSE(Within(big, a, 4096));
    std::memset(a, 1, 100);
    std::memset(big, 2, 5000);
    std::memset(c, 3, 100);
    EXPECT_EQ(static_cast<unsigned char*>(a)[99], 1);
    KORPLMMeshScratch::Give(c);
    KORPLMMeshScratch::Give(big);
    KORPLMMeshScratch::Give(a);
    // The next part reuses the same pages.
    void* again = KORPLMMeshScratch::Take(2000);
    EXPECT_EQ(again, a);
    // A block in use is not replaced.
    KORPLMMeshScratch::Reserve(1 << 20);
    void* after = KORPLMMeshScratch::Take(3000);
    EXPECT_FALSE(Within(after, a, 4096));
    KORPLMMeshScratch::Give(after);
    KORPLMMeshScratch::Give(again);
    KORPLMMeshScratch::Release();
  }).join();
}

}  // namespace
