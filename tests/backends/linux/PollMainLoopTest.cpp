#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "backends/linux/PollMainLoop.h"

namespace nimbra::linux_backend {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::ElementsAreArray;

// These tests run on real time with waits of a few milliseconds. They assert
// order and counts, and only lower bounds on elapsed time, so a loaded machine
// makes them slower, never wrong. The watchdog is far beyond any wait they
// expect: reaching it means the loop failed to wake or to stop.
constexpr Duration kWatchdog = 10s;

// Runs `loop` until it quits; false if it ran into the watchdog. Judged by
// the clock, since work that only the watchdog's wake-up let through may
// itself quit in the same turn.
[[nodiscard]] bool runGuarded(PollMainLoop& loop) {
  const TimePoint deadline = loop.now() + kWatchdog;
  auto watchdog = loop.schedule(kWatchdog, [&] { loop.quit(); });
  loop.run();
  return loop.now() < deadline;
}

TimePoint bootClock() {
  timespec ts{};
  ::clock_gettime(CLOCK_BOOTTIME, &ts);
  return TimePoint(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
}

class Pipe {
 public:
  Pipe() { EXPECT_EQ(::pipe2(fds_, O_CLOEXEC | O_NONBLOCK), 0); }
  ~Pipe() {
    for (int fd : fds_) {
      if (fd >= 0) ::close(fd);
    }
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  int readEnd() const { return fds_[0]; }
  void write(const std::string& bytes) {
    EXPECT_EQ(::write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Whatever is waiting in the pipe, without blocking.
  std::string drain() {
    std::string out;
    char buf[64];
    ssize_t n = 0;
    while ((n = ::read(fds_[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    return out;
  }
  void closeBoth() {
    for (int& fd : fds_) {
      ::close(fd);
      fd = -1;
    }
  }

 private:
  int fds_[2] = {-1, -1};
};

TEST(PollMainLoopTest, WorkRunsLaterInTimeThenSchedulingOrder) {
  PollMainLoop loop;
  std::vector<std::string> ran;
  auto note = [&ran](std::string name) { return [&ran, name] { ran.push_back(name); }; };

  const TimePoint start = loop.now();
  TimePoint lateRanAt{};
  // Scheduled out of time order on purpose.
  auto late = loop.schedule(60ms, [&] {
    lateRanAt = loop.now();
    ran.push_back("late");
    loop.quit();
  });
  auto mid1 = loop.schedule(30ms, note("mid1"));
  loop.post([&] {
    ran.push_back("posted1");
    loop.post(note("child"));
    ran.push_back("posted1 end");
  });
  auto negative = loop.schedule(-5ms, note("negative"));
  auto mid2 = loop.schedule(30ms, note("mid2"));
  auto zero = loop.schedule(0ms, note("zero"));
  loop.post(note("posted2"));
  const TimePoint scheduled = loop.now();

  EXPECT_TRUE(ran.empty()) << "work never runs inside the call that queues it";
  // The 30 ms gaps only separate the groups if queueing took less than that.
  if (scheduled - start > 25ms) GTEST_SKIP() << "machine too slow to tell the groups apart";
  ASSERT_TRUE(runGuarded(loop));

  // A task posted by a running task runs after it returns; whether before or
  // after mid1 depends on how soon the loop got going.
  auto child = std::find(ran.begin(), ran.end(), "child");
  ASSERT_NE(child, ran.end());
  EXPECT_GT(child - ran.begin(), 1);
  ran.erase(child);
  EXPECT_THAT(ran, ElementsAre("posted1", "posted1 end", "negative", "zero", "posted2", "mid1",
                               "mid2", "late"));
  EXPECT_GE(lateRanAt - start, 60ms) << "a timer never fires early";
}

TEST(PollMainLoopTest, CancelledWorkNeverRuns) {
  PollMainLoop loop;
  int ran = 0;
  auto count = [&ran] { ++ran; };

  // Cancelled before it is due, including work that is due at once.
  for (Duration delay : {Duration(-1ms), Duration(0ms), Duration(2ms)}) {
    TaskHandle h = loop.schedule(delay, count);
    h.cancel();
    EXPECT_FALSE(h.active());
  }
  TaskHandle cancelledTimer = loop.repeat(1ms, 0ms, count);
  cancelledTimer.cancel();
  // Dropped with its handle.
  { auto h = loop.schedule(1ms, count); }
  { auto h = loop.repeat(1ms, 0ms, count); }
  // Replaced by move-assignment.
  TaskHandle replaced = loop.schedule(1ms, count);
  replaced = TaskHandle();
  // Cancelled by the work just before it in the same turn.
  TaskHandle victim;
  auto killer = loop.schedule(0ms, [&] { victim.cancel(); });
  victim = loop.schedule(0ms, count);
  // A watch ended by the watch before it, both readable in the same turn.
  Pipe pipe;
  pipe.write("x");
  TaskHandle watchVictim;
  auto watchKiller = loop.watchReadable(pipe.readEnd(), [&] {
    pipe.drain();
    watchVictim.cancel();
  });
  watchVictim = loop.watchReadable(pipe.readEnd(), count);
  // A delay too long to add to the clock as is.
  TaskHandle never = loop.schedule(Duration::max(), count);

  auto end = loop.schedule(20ms, [&] { loop.quit(); });
  ASSERT_TRUE(runGuarded(loop));
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(never.active()) << "work still waiting keeps its handle active";
}

TEST(PollMainLoopTest, RepeatFiresUntilCancelledFromItsOwnTick) {
  // Intervals below a millisecond, zero and negative ones included, run at
  // one per millisecond rather than spinning.
  for (Duration interval : {Duration(3ms), Duration(0ms), Duration(-3ms), Duration(1ns)}) {
    SCOPED_TRACE(interval.count());
    PollMainLoop loop;
    const TimePoint start = loop.now();
    std::vector<TimePoint> ticks;
    TaskHandle timer;
    TaskHandle end;
    timer = loop.repeat(interval, 1ms, [&] {
      ticks.push_back(loop.now());
      if (ticks.size() < 5) return;
      timer.cancel();
      end = loop.schedule(20ms, [&] { loop.quit(); });
    });
    ASSERT_TRUE(runGuarded(loop));
    ASSERT_EQ(ticks.size(), 5u) << "no tick after the cancel";
    EXPECT_GE(ticks.back() - start, 5 * std::max(interval, Duration(1ms)));
  }
}

TEST(PollMainLoopTest, LateRepeatingTimerFiresOnceAndKeepsItsRhythm) {
  constexpr Duration kInterval = 5ms;
  PollMainLoop loop;
  std::vector<TimePoint> ticks;
  TimePoint caughtUp{};
  TaskHandle timer = loop.repeat(kInterval, 0ms, [&] {
    ticks.push_back(loop.now());
    if (ticks.size() == 2) {
      // Holds the loop for eight intervals, as a long task would; a
      // suspended machine looks the same to the timer.
      std::this_thread::sleep_for(8 * kInterval);
      caughtUp = loop.now();
    }
    if (ticks.size() == 6) loop.quit();
  });
  ASSERT_TRUE(runGuarded(loop));

  ASSERT_EQ(ticks.size(), 6u);
  const auto firedWithin = [&](TimePoint from, TimePoint to) {
    return std::count_if(ticks.begin(), ticks.end(),
                         [&](TimePoint t) { return t >= from && t < to; });
  };
  // The missed intervals are not made up in a burst: the late tick fires
  // once and the next one is a whole interval after it.
  EXPECT_LE(firedWithin(caughtUp, caughtUp + kInterval), 1);
  EXPECT_EQ(firedWithin(caughtUp, TimePoint::max()), 4);
}

TEST(PollMainLoopTest, PostsFromOtherThreadsWakeABlockedRunInOrder) {
  constexpr int kPerThread = 300;
  PollMainLoop loop;
  std::vector<int> seen[2];
  int total = 0;
  auto producer = [&](int id) {
    // Gives run() time to block with nothing to do but the watchdog.
    std::this_thread::sleep_for(5ms);
    for (int i = 0; i < kPerThread; ++i) {
      loop.post([&, id, i] {
        seen[id].push_back(i);
        if (++total == 2 * kPerThread) loop.quit();
      });
    }
  };
  std::thread a(producer, 0);
  std::thread b(producer, 1);
  const bool finished = runGuarded(loop);
  a.join();
  b.join();

  ASSERT_TRUE(finished);
  std::vector<int> expected(kPerThread);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_THAT(seen[0], ElementsAreArray(expected));
  EXPECT_THAT(seen[1], ElementsAreArray(expected));
}

TEST(PollMainLoopTest, QuitFromAnotherThreadEndsABlockedRunForGood) {
  PollMainLoop loop;
  std::thread stopper([&] {
    std::this_thread::sleep_for(5ms);
    loop.quit();
  });
  const bool finished = runGuarded(loop);
  stopper.join();
  ASSERT_TRUE(finished);

  bool ran = false;
  std::thread late([&] { loop.post([&] { ran = true; }); });
  late.join();
  TaskHandle timer = loop.schedule(0ms, [&] { ran = true; });
  EXPECT_FALSE(timer.active());
  loop.runFor(5ms);
  EXPECT_FALSE(ran) << "a stopped loop runs nothing";
}

TEST(PollMainLoopTest, QuitFromATaskStopsAfterThatTask) {
  PollMainLoop loop;
  std::vector<std::string> ran;
  loop.post([&] {
    loop.quit();
    loop.post([&] { ran.push_back("posted after quit"); });
    ran.push_back("quitter");
  });
  loop.post([&] { ran.push_back("queued behind"); });
  auto timer = loop.schedule(0ms, [&] { ran.push_back("due timer"); });
  ASSERT_TRUE(runGuarded(loop));
  loop.runFor(1ms);
  EXPECT_THAT(ran, ElementsAre("quitter"));
}

TEST(PollMainLoopTest, WatchFiresWhileReadableAndStopsWhenItsHandleGoes) {
  PollMainLoop loop;
  Pipe pipe;
  std::string received;
  int calls = 0;
  TaskHandle watch;
  TaskHandle end;
  watch = loop.watchReadable(pipe.readEnd(), [&] {
    ++calls;
    received += pipe.drain();
    if (received.find('c') == std::string::npos) return;
    // Ends its own watch, then makes the pipe readable again.
    watch = TaskHandle();
    pipe.write("d");
    end = loop.schedule(20ms, [&] { loop.quit(); });
  });
  ASSERT_TRUE(watch.active());

  loop.runFor(5ms);
  EXPECT_EQ(calls, 0) << "nothing written yet";

  pipe.write("ab");
  loop.runFor(5ms);
  EXPECT_EQ(received, "ab");
  EXPECT_EQ(calls, 1) << "quiet again once read";

  // Written while run() is blocked.
  std::thread writer([&] {
    std::this_thread::sleep_for(5ms);
    pipe.write("c");
  });
  const bool finished = runGuarded(loop);
  writer.join();
  ASSERT_TRUE(finished);
  EXPECT_EQ(received, "abc");
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(pipe.drain(), "d") << "the ended watch left the data alone";
}

TEST(PollMainLoopTest, WatchOnAClosedOrInvalidDescriptorEndsQuietly) {
  PollMainLoop loop;
  Pipe pipe;
  int calls = 0;
  TaskHandle closed = loop.watchReadable(pipe.readEnd(), [&] { ++calls; });
  TaskHandle invalid = loop.watchReadable(-1, [&] { ++calls; });
  EXPECT_FALSE(invalid.active());
  pipe.closeBoth();

  loop.runFor(5ms);
  EXPECT_FALSE(closed.active()) << "a closed descriptor would wake every turn";
  EXPECT_EQ(calls, 0);
}

TEST(PollMainLoopTest, ClockCountsWithTheBootClock) {
  PollMainLoop loop;
  // Bracketed by the boot clock: this rules out the wall clock and any other
  // origin. (On a machine that never slept the monotonic clock reads the same.)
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

  // With nothing queued only the clock can end the wait.
  const TimePoint start = bootClock();
  loop.runFor(3ms);
  EXPECT_GE(bootClock() - start, 3ms);
}

}  // namespace
}  // namespace nimbra::linux_backend
