/*
 * Tests of the two work queues. ManualWorkQueues hands out queues whose work runs only when the
 * test drains them. The registry keeps each queue and its pending work after the handle it
 * returned is gone. ThreadWorkQueue runs its work one item at a time, in order, on a thread other
 * than the caller's.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "backends/sim/ManualWorkQueue.h"
#include "backends/thread/ThreadWorkQueue.h"

namespace nimbra {
namespace {

// Work added while draining runs in the same drain. Two items are pending, the second adds a
// third, and drain returns 3.
TEST(ManualWorkQueue, RunsInOrderOnlyWhenDrained) {
  sim::ManualWorkQueues queues;
  auto q = queues.makeQueue("com.example.reads");
  std::vector<int> ran;
  q->async([&] { ran.push_back(1); });
  q->async([&] {
    ran.push_back(2);
    q->async([&] { ran.push_back(3); });
  });
  EXPECT_TRUE(ran.empty());
  auto* manual = queues.queue("com.example.reads");
  ASSERT_NE(manual, nullptr);
  EXPECT_EQ(manual->pending(), 2u);
  EXPECT_EQ(manual->drain(), 3u);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(q->label(), "com.example.reads");
}

// The handle from makeQueue is gone after the block, but the registry still holds its pending
// work, and drainAll runs it.
TEST(ManualWorkQueue, OutlivesItsOwnerForTheTest) {
  sim::ManualWorkQueues queues;
  int runs = 0;
  {
    auto q = queues.makeQueue("q");
    q->async([&] { ++runs; });
  }
  EXPECT_EQ(queues.drainAll(), 1u);
  EXPECT_EQ(runs, 1);
}

// The caller waits on the condition until all 50 items ran. The queue is destroyed only after
// that, when its block ends. An item running on the caller's thread clears otherThread, and
// in-order results show the queue ran them serially.
TEST(ThreadWorkQueue, RunsSeriallyInOrderOffTheCallingThread) {
  std::vector<int> ran;
  std::mutex m;
  std::condition_variable done;
  std::atomic<bool> otherThread{true};
  const auto caller = std::this_thread::get_id();
  {
    ThreadWorkQueue q("serial");
    for (int i = 0; i < 50; ++i) {
      q.async([&, i] {
        if (std::this_thread::get_id() == caller) otherThread = false;
        std::lock_guard lock(m);
        ran.push_back(i);
        if (ran.size() == 50) done.notify_one();
      });
    }
    std::unique_lock lock(m);
    done.wait(lock, [&] { return ran.size() == 50; });
  }
  EXPECT_TRUE(otherThread);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);
}

}  // namespace
}  // namespace nimbra
