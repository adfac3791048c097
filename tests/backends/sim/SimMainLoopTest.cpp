/*
 * Tests of the simulated main loop. Its clock starts at zero and moves only when advance,
 * advanceSeconds or suspend is called, and each move runs the work that falls due, in time order.
 * Posted work, one-shot schedules and repeating timers all return or use handles, and cancelling
 * or dropping a handle keeps its work from running. post may be called from any thread, and the
 * work then runs on the thread that drives the loop.
 */
#include "backends/sim/SimMainLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace nimbra::sim {
namespace {

// Posted work runs first, at the current time. Scheduled work runs by due time, and equal times
// run in schedule order. Advancing to 0.25 runs 0.1, 0.2a and 0.2b; 0.3 waits for the next 0.05.
TEST(SimMainLoop, RunsDueWorkInTimeOrderThenScheduleOrder) {
  SimMainLoop loop;
  std::vector<std::string> ran;
  auto late = loop.schedule(seconds(0.3), [&] { ran.push_back("0.3"); });
  auto early = loop.schedule(seconds(0.1), [&] { ran.push_back("0.1"); });
  auto tieA = loop.schedule(seconds(0.2), [&] { ran.push_back("0.2a"); });
  auto tieB = loop.schedule(seconds(0.2), [&] { ran.push_back("0.2b"); });
  loop.post([&] { ran.push_back("posted"); });

  loop.advanceSeconds(0.25);
  EXPECT_EQ(ran, (std::vector<std::string>{"posted", "0.1", "0.2a", "0.2b"}));
  loop.advanceSeconds(0.05);
  EXPECT_EQ(ran.back(), "0.3");
  EXPECT_EQ(loop.now().time_since_epoch(), seconds(0.3));
}

// During a task, now() reads that task's due time, 0.075, and not the end of the advance, 1.
TEST(SimMainLoop, ClockReadsTheDueTimeWhileATaskRuns) {
  SimMainLoop loop;
  TimePoint seen{};
  auto h = loop.schedule(seconds(0.075), [&] { seen = loop.now(); });
  loop.advanceSeconds(1);
  EXPECT_EQ(seen.time_since_epoch(), seconds(0.075));
}

// Duration(1) is one tick of the clock's unit. Work due exactly at the edge runs, and one tick
// short does not.
TEST(SimMainLoop, NothingRunsBeforeItsEdge) {
  SimMainLoop loop;
  int runs = 0;
  auto h = loop.schedule(seconds(0.075), [&] { ++runs; });
  loop.advance(seconds(0.075) - Duration(1));
  EXPECT_EQ(runs, 0);
  loop.advance(Duration(1));
  EXPECT_EQ(runs, 1);
}

// The second argument of repeat is the tolerance, as the next test shows. So this timer fires
// every 0.1 s, at 0.1 and 0.2 within 0.25. The destroyed handle's work is gone just as the
// cancelled one's is.
TEST(SimMainLoop, CancelledAndDroppedHandlesNeverRun) {
  SimMainLoop loop;
  int runs = 0;
  auto cancelled = loop.schedule(seconds(0.1), [&] { ++runs; });
  cancelled.cancel();
  { auto dropped = loop.schedule(seconds(0.1), [&] { ++runs; }); }
  auto timer = loop.repeat(seconds(0.1), seconds(0.01), [&] { ++runs; });
  loop.advanceSeconds(0.25);
  EXPECT_EQ(runs, 2);  // only the timer, twice
  timer.cancel();
  loop.advanceSeconds(1);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(loop.pendingCount(), 0u);
}

// An interval of 1/30 s over one second gives 30 ticks, the first at 1/30. The tolerance is only
// recorded, and activeTimers exposes it.
TEST(SimMainLoop, RepeatingTimerHonoursItsIntervalAndRecordsTolerance) {
  SimMainLoop loop;
  std::vector<double> at;
  auto timer = loop.repeat(seconds(1.0 / 30), seconds(0.005), [&] { at.push_back(toSeconds(loop.now().time_since_epoch())); });
  loop.advanceSeconds(1);
  EXPECT_EQ(at.size(), 30u);
  EXPECT_NEAR(at.front(), 1.0 / 30, 1e-9);
  ASSERT_EQ(loop.activeTimers().size(), 1u);
  EXPECT_EQ(loop.activeTimers()[0].tolerance, seconds(0.005));
}

// Cancelling from inside its own callback stops further ticks, at 0.5 and 1.0 here. Work posted
// from a task still runs within the same advance.
TEST(SimMainLoop, TaskMayCancelItsOwnTimerAndPostMoreWork) {
  SimMainLoop loop;
  int ticks = 0;
  bool followUp = false;
  TaskHandle timer;
  timer = loop.repeat(seconds(0.5), {}, [&] {
    if (++ticks == 2) {
      timer.cancel();
      loop.post([&] { followUp = true; });
    }
  });
  loop.advanceSeconds(5);
  EXPECT_EQ(ticks, 2);
  EXPECT_TRUE(followUp);
}

// A one-hour suspend runs an overdue repeating timer once, not 7200 times. Its next tick comes one
// interval after the jump.
TEST(SimMainLoop, SuspendJumpsTheClockAndFiresLateTimersOnce) {
  SimMainLoop loop;
  int ticks = 0;
  auto timer = loop.repeat(seconds(0.5), seconds(0.05), [&] { ++ticks; });
  loop.suspend(seconds(3600));
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(loop.now().time_since_epoch(), seconds(3600));
  loop.advanceSeconds(0.5);
  EXPECT_EQ(ticks, 2);
}

// 4 threads × 100 posts = 400. All of them run on this thread at runPending.
TEST(SimMainLoop, PostIsSafeFromOtherThreads) {
  SimMainLoop loop;
  int runs = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      for (int j = 0; j < 100; ++j) loop.post([&] { ++runs; });
    });
  }
  for (auto& t : threads) t.join();
  loop.runPending();
  EXPECT_EQ(runs, 400);
}

}  // namespace
}  // namespace nimbra::sim
