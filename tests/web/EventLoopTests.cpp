/*
 * Checks on which thread, in what order and at what nesting depth posted work runs. Work is queued
 * with Post or PostHostWork from some thread and runs when the loop's own thread pumps it through
 * RunPending or RunUntil. While a turn is nested, whether by an inner pump or by a NestedTurn
 * object, work queued with Post stays in the queue and host work may still run. The loop takes its
 * thread from BindToCurrentThread or from the first pump.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "host/system/KOREventLoop.h"

namespace {

TEST(EventLoop, WorkPostedFromOtherThreadsRunsOnlyWhenPumpedOnThePumpingThread) {
  KOREventLoop loop;
  loop.BindToCurrentThread();
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  std::vector<std::thread> posters;
  for (int t = 0; t < 4; ++t)
    posters.emplace_back([&, t] {
      for (int i = 0; i < 100; ++i)
        loop.Post([&, t, i] {
          // No lock is needed, because the work runs on the pumping thread alone. The value
          // encodes poster and sequence: poster 2, item 37 gives 2037, and dividing by 1000 gives
          // back 2.
          order.push_back(t * 1000 + i);
          threads.push_back(std::this_thread::get_id());
        });
    });
  for (auto& p : posters) p.join();
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(loop.PendingCount(), 400u);
  EXPECT_TRUE(loop.RunUntil([&] { return order.size() == 400; }, std::chrono::seconds(10)));
  for (const auto& id : threads) EXPECT_EQ(id, std::this_thread::get_id());
  // Posts of different threads may interleave freely; what must hold is that the items of one
  // poster keep their order.
  for (int t = 0; t < 4; ++t) {
    int last = -1;
    for (int v : order)
      if (v / 1000 == t) {
        EXPECT_GT(v, last);
        last = v;
      }
  }
}

TEST(EventLoop, RunUntilWakesForAPostAndGivesUpAtTheLimit) {
  KOREventLoop loop;
  std::atomic<bool> flag{false};
  std::thread later([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    loop.Post([&] { flag = true; });
  });
  EXPECT_TRUE(loop.RunUntil([&] { return flag.load(); }, std::chrono::seconds(10)));
  later.join();
  // A condition that never becomes true ends in false once the limit passes, rather than blocking.
  EXPECT_FALSE(loop.RunUntil([] { return false; }, std::chrono::milliseconds(50)));
}

TEST(EventLoop, PumpingFromAnotherThreadRunsNothing) {
  KOREventLoop loop;
  loop.RunPending();  // binds this thread
  bool ran = false;
  loop.Post([&] { ran = true; });
  // Starts at 99 so that the 0 checked below must come from the call on the other thread.
  std::size_t ranThere = 99;
  std::thread other([&] { ranThere = loop.RunPending(); });
  other.join();
  EXPECT_EQ(ranThere, 0u);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(loop.IsLoopThread());
  EXPECT_EQ(loop.RunPending(), 1u);
  EXPECT_TRUE(ran);
}

TEST(EventLoop, AnInnerPumpRunsNoModuleWorkAndTheOrderHolds) {
  KOREventLoop loop;
  std::string trace;
  loop.Post([&] {
    trace += 'A';
    loop.RunPending();  // work that pumps again is a nested turn
    trace += 'a';
  });
  loop.Post([&] { trace += 'B'; });
  loop.Post([&] {
    trace += 'C';
    loop.Post([&] { trace += 'D'; });
  });
  loop.RunPending();
  // The inner pump between 'A' and 'a' runs nothing, so B comes after 'a'. D is posted while the
  // queue is being run and waits for the next call.
  EXPECT_EQ(trace, "AaBC");
  EXPECT_EQ(loop.RunPending(), 1u);
  EXPECT_EQ(trace, "AaBCD");
}

TEST(EventLoop, ANestedTurnRunsOnlyHostWork) {
  KOREventLoop loop;
  loop.BindToCurrentThread();
  std::string trace;
  loop.Post([&] { trace += 'm'; });
  loop.PostHostWork([&] { trace += 'h'; });
  {
    KOREventLoop::NestedTurn transfer(loop);  // as a synchronous transfer does
    EXPECT_EQ(loop.NestingDepth(), 1);
    // Although 'm' was posted first, just the host work runs, so the count is 1.
    EXPECT_EQ(loop.RunPending(), 1u);
    EXPECT_EQ(trace, "h");
    // Waiting inside the turn does not deliver the module's work either.
    EXPECT_FALSE(loop.RunUntil([&] { return trace.size() > 1; }, std::chrono::milliseconds(30)));
  }
  EXPECT_EQ(loop.NestingDepth(), 0);
  // Leaving the scope ended the nested turn, and the held-back work is delivered now, not lost.
  EXPECT_EQ(loop.RunPending(), 1u);
  EXPECT_EQ(trace, "hm");
}

TEST(EventLoop, ANestedTurnOnAnotherThreadChangesNothing) {
  KOREventLoop loop;
  loop.BindToCurrentThread();
  // Were the depth raised from a foreign thread, the loop's own thread would hold back its posted
  // work.
  std::thread other([&] { KOREventLoop::NestedTurn turn(loop); });
  other.join();
  EXPECT_EQ(loop.NestingDepth(), 0);
  bool ran = false;
  loop.Post([&] { ran = true; });
  EXPECT_EQ(loop.RunPending(), 1u);
  EXPECT_TRUE(ran);
}

}  // namespace
