/*
 * Tests of TaskHandle, which pairs a shared atomic flag with a cancel hook. The hook runs at most
 * once, whether the handle is cancelled, cancelled twice, destroyed, replaced by assignment, moved
 * from, or cancelled from many threads at once. A flag that is already set means the work ended
 * elsewhere, so no hook runs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/MainLoop.h"

namespace nimbra {
namespace {

// Each case ends the handle a different way. The count is checked after the scope, so the
// destructor running after an explicit cancel must not run the hook a second time.
TEST(TaskHandle, TheCancelHookRunsOnceWhicheverWayTheHandleEnds) {
  struct Case {
    const char* name;
    void (*end)(TaskHandle&);
  };
  const Case cases[] = {
      {"Cancel", [](TaskHandle& h) { h.cancel(); }},
      {"CancelTwice", [](TaskHandle& h) { h.cancel(); h.cancel(); }},
      {"Destroyed", [](TaskHandle& h) { TaskHandle gone = std::move(h); }},
      {"Replaced", [](TaskHandle& h) { h = TaskHandle(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int hooks = 0;
    {
      TaskHandle handle(std::make_shared<std::atomic<bool>>(false), [&] { ++hooks; });
      EXPECT_TRUE(handle.active());
      c.end(handle);
      EXPECT_FALSE(handle.active());
    }
    EXPECT_EQ(hooks, 1);
  }
}

// Moving transfers the hook. Cancelling the moved-from handle runs nothing.
TEST(TaskHandle, AMovedHandleCarriesItsHookAndTheEmptyOneRunsNothing) {
  int hooks = 0;
  TaskHandle first(std::make_shared<std::atomic<bool>>(false), [&] { ++hooks; });
  TaskHandle second = std::move(first);
  first.cancel();
  EXPECT_EQ(hooks, 0);
  second.cancel();
  EXPECT_EQ(hooks, 1);
}

// Four handles share one flag, each with its own hook counting into one total. The flag decides
// which cancel runs its hook, so exactly one runs even when the cancels race. Fifty rounds repeat
// the race.
TEST(TaskHandle, HandlesSharingOneFlagRunOneHookEvenFromManyThreads) {
  for (int round = 0; round < 50; ++round) {
    auto flag = std::make_shared<std::atomic<bool>>(false);
    std::atomic<int> hooks = 0;
    std::vector<TaskHandle> handles;
    for (int i = 0; i < 4; ++i) handles.emplace_back(flag, [&] { ++hooks; });
    std::vector<std::thread> threads;
    for (auto& h : handles) threads.emplace_back([&h] { h.cancel(); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(hooks.load(), 1);
  }
}

// The hook runs only if cancel is the one to set the flag. Here the flag is already true.
TEST(TaskHandle, AFlagTheLoopAlreadySetRunsNoHook) {
  auto flag = std::make_shared<std::atomic<bool>>(false);
  int hooks = 0;
  TaskHandle handle(flag, [&] { ++hooks; });
  flag->store(true);  // the loop ended the watch itself (its descriptor closed)
  handle.cancel();
  EXPECT_EQ(hooks, 0);
}

}  // namespace
}  // namespace nimbra
