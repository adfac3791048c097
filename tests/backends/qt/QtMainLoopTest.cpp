#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "backends/qt/QtLoopSupport.h"
#include "backends/qt/QtMainLoop.h"

namespace nimbra::qt {
namespace {

using namespace std::chrono_literals;
using qt_testing::bootClock;
using qt_testing::spinFor;
using qt_testing::spinUntil;
using testing::ElementsAre;
using testing::ElementsAreArray;

TEST(QtMainLoopTest, PostsRunInOrderThenTimersInTimeOrder) {
  QtMainLoop loop;
  std::vector<std::string> ran;
  auto note = [&ran](std::string name) { return [&ran, name] { ran.push_back(name); }; };

  const TimePoint start = loop.now();
  TimePoint lateRanAt{};
  auto late = loop.schedule(60ms, [&] {
    lateRanAt = loop.now();
    ran.push_back("late");
  });
  auto mid = loop.schedule(30ms, note("mid"));
  loop.post([&] {
    ran.push_back("posted1");
    loop.post(note("child"));
  });
  auto negative = loop.schedule(-5ms, note("negative"));
  auto zero = loop.schedule(0ms, note("zero"));
  loop.post(note("posted2"));
  const TimePoint queued = loop.now();

  EXPECT_TRUE(ran.empty()) << "work never runs inside the call that queues it";
  if (queued - start > 25ms) GTEST_SKIP() << "machine too slow to tell the groups apart";
  ASSERT_TRUE(spinUntil([&] { return ran.size() == 7; }));
  // Work due at once keeps the order it was queued in, and a post from a
  // task comes after what was queued before it.
  EXPECT_THAT(ran, ElementsAre("posted1", "negative", "zero", "posted2", "child", "mid", "late"));
  EXPECT_GE(lateRanAt - start, 60ms) << "a timer never fires early on the boot clock";
}

TEST(QtMainLoopTest, CancelledWorkNeverRuns) {
  QtMainLoop loop;
  int ran = 0;
  auto count = [&ran] { ++ran; };

  std::vector<TaskHandle> cancelled;
  for (Duration delay : {Duration(-1ms), Duration(0ms), Duration(2ms)}) {
    cancelled.push_back(loop.schedule(delay, count));
  }
  cancelled.push_back(loop.repeat(1ms, 0ms, count));
  cancelled.push_back(loop.repeat(1ms, 5ms, count));
  for (auto& h : cancelled) {
    h.cancel();
    EXPECT_FALSE(h.active());
  }
  // Dropped with its handle, or replaced by move-assignment.
  { auto h = loop.schedule(1ms, count); }
  { auto h = loop.repeat(1ms, 1ms, count); }
  TaskHandle replaced = loop.schedule(1ms, count);
  replaced = TaskHandle();
  // Cancelled by work that runs just before it.
  TaskHandle victim;
  auto killer = loop.schedule(0ms, [&] { victim.cancel(); });
  victim = loop.schedule(0ms, count);
  TaskHandle timerVictim = loop.schedule(5ms, count);
  loop.post([&] { timerVictim.cancel(); });
  // A delay too long for Qt's timers is kept, not wrapped round to soon.
  TaskHandle never = loop.schedule(Duration::max(), count);

  spinFor(20ms);
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(never.active()) << "work still waiting keeps its handle active";
}

TEST(QtMainLoopTest, RepeatTicksUntilCancelledFromItsOwnTick) {
  struct Case {
    Duration interval;
    Duration tolerance;
  };
  // Precise and coarse timers; intervals under a millisecond run at one per
  // millisecond instead of spinning.
  for (const Case c : {Case{3ms, 0ms}, Case{3ms, 1ms}, Case{0ms, 0ms}, Case{-3ms, 2ms},
                       Case{Duration(1ns), 0ms}}) {
    SCOPED_TRACE(testing::Message() << c.interval.count() << "ns ~" << c.tolerance.count());
    QtMainLoop loop;
    const TimePoint start = loop.now();
    int ticks = 0;
    TaskHandle timer;
    timer = loop.repeat(c.interval, c.tolerance, [&] {
      if (++ticks == 5) timer.cancel();
    });
    ASSERT_TRUE(spinUntil([&] { return ticks >= 5; }));
    spinFor(20ms);
    EXPECT_EQ(ticks, 5) << "no tick after the cancel";
    EXPECT_FALSE(timer.active());
    // Coarse timers may come up to 5% early; 4 intervals is a safe floor.
    EXPECT_GE(loop.now() - start, 4 * std::max(c.interval, Duration(1ms)));
  }
}

TEST(QtMainLoopTest, LateRepeatingTimerFiresOnceAndKeepsItsRhythm) {
  constexpr Duration kInterval = 5ms;
  QtMainLoop loop;
  std::vector<TimePoint> ticks;
  TimePoint caughtUp{};
  TaskHandle timer = loop.repeat(kInterval, 0ms, [&] {
    ticks.push_back(loop.now());
    if (ticks.size() == 2) {
      // Holds the loop for eight intervals, as a long task would.
      std::this_thread::sleep_for(8 * kInterval);
      caughtUp = loop.now();
    }
    if (ticks.size() == 6) timer.cancel();
  });
  ASSERT_TRUE(spinUntil([&] { return ticks.size() == 6; }));

  const auto firedWithin = [&](TimePoint from, TimePoint to) {
    return std::count_if(ticks.begin(), ticks.end(),
                         [&](TimePoint t) { return t >= from && t < to; });
  };
  // The missed intervals are not made up in a burst.
  EXPECT_LE(firedWithin(caughtUp, caughtUp + kInterval), 1);
  EXPECT_EQ(firedWithin(caughtUp, TimePoint::max()), 4);
}

TEST(QtMainLoopTest, PostsFromOtherThreadsArriveInTheirOrder) {
  constexpr int kPerThread = 300;
  QtMainLoop loop;
  std::vector<int> seen[2];
  auto producer = [&](int id) {
    for (int i = 0; i < kPerThread; ++i) loop.post([&, id, i] { seen[id].push_back(i); });
  };
  std::thread a(producer, 0);
  std::thread b(producer, 1);
  const bool finished =
      spinUntil([&] { return seen[0].size() + seen[1].size() == 2 * kPerThread; });
  a.join();
  b.join();

  ASSERT_TRUE(finished);
  std::vector<int> expected(kPerThread);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_THAT(seen[0], ElementsAreArray(expected));
  EXPECT_THAT(seen[1], ElementsAreArray(expected));
}

TEST(QtMainLoopTest, CancelFromAnotherThreadStopsATimer) {
  QtMainLoop loop;
  std::atomic<int> ticks{0};
  std::atomic<int> ticksBeforeCancel{-1};
  TaskHandle timer = loop.repeat(1ms, 0ms, [&] { ++ticks; });
  ASSERT_TRUE(spinUntil([&] { return ticks.load() >= 3; }));

  std::thread canceller([&] {
    ticksBeforeCancel = ticks.load();
    timer.cancel();
  });
  // The application thread keeps running its loop meanwhile, as it would.
  ASSERT_TRUE(spinUntil([&] { return ticksBeforeCancel.load() >= 0; }));
  canceller.join();
  spinFor(20ms);
  // At most the tick that was already running when the flag went up.
  EXPECT_LE(ticks.load(), ticksBeforeCancel.load() + 1);
}

TEST(QtMainLoopTest, DestroyingTheLoopDropsWhatWaitsAndReleasesIt) {
  auto owned = std::make_shared<int>(0);
  TaskHandle outlives;
  bool ran = false;
  {
    QtMainLoop loop;
    loop.post([owned, &ran] { ran = true; });
    outlives = loop.schedule(1ms, [owned, &ran] { ran = true; });
    auto watch = loop.repeat(1ms, 0ms, [owned, &ran] { ran = true; });
    watch.cancel();
  }
  EXPECT_TRUE(outlives.active()) << "only its owner says it is done";
  outlives.cancel();  // after the loop: must not reach into it
  spinFor(5ms);
  EXPECT_FALSE(ran);
  EXPECT_EQ(owned.use_count(), 1) << "the queued tasks went with the loop";
}

TEST(QtMainLoopTest, ClockIsTheBootClock) {
  QtMainLoop loop;
  // Bracketed by the boot clock: this rules out the wall clock and Qt's own
  // clocks, whose origins differ.
  TimePoint previous = kDistantPast;
  for (int i = 0; i < 100; ++i) {
    const TimePoint before = bootClock();
    const TimePoint t = loop.now();
    const TimePoint after = bootClock();
    ASSERT_LE(before, t);
    ASSERT_LE(t, after);
    ASSERT_GE(t, previous);
    previous = t;
  }
}

}  // namespace
}  // namespace nimbra::qt
