// The loop the program measures its slowest task with, over the Linux loop.

#include <gtest/gtest.h>

#include <functional>

#include "app/TimedMainLoop.h"
#include "backends/linux/PollMainLoop.h"
#include "platform/TaskLabel.h"

namespace nimbra::app {
namespace {

using namespace std::chrono_literals;

void spin(std::chrono::milliseconds length) {
  const auto end = std::chrono::steady_clock::now() + length;
  while (std::chrono::steady_clock::now() < end) {
  }
}

TEST(TimedMainLoopTest, KeepsTheLongestTaskOfEveryKindAndCancelsThroughTheInnerLoop) {
  linux_backend::PollMainLoop inner;
  TimedMainLoop loop(inner);
  int ran = 0;
  loop.post([&] { ++ran; });
  auto later = loop.schedule(1ms, [&] {
    ++ran;
    spin(20ms);
  });
  auto cancelled = loop.schedule(1ms, [&] { ran += 100; });
  cancelled.cancel();
  auto ticks = loop.repeat(2ms, 0ms, [&] { ++ran; });
  inner.runFor(60ms);
  ticks.cancel();

  EXPECT_GE(ran, 3);
  EXPECT_LT(ran, 100) << "a cancelled task ran";
  EXPECT_EQ(loop.tasksRun(), static_cast<std::uint64_t>(ran));
  EXPECT_GE(loop.slowestTask(), 20ms);
  EXPECT_EQ(loop.slowestName(), "delayed task") << "unnamed tasks are known by how they came";

  loop.restart();
  loop.post([] {});
  inner.runFor(5ms);
  EXPECT_EQ(loop.tasksRun(), 1u);
  EXPECT_LT(loop.slowestTask(), 20ms) << "the figure did not start afresh";
}

// The name a task gives itself is the first one given while it runs, and
// it does not stick to the next task.
// Runs `inner` until `done` (a busy machine may need more than one turn).
void runUntil(linux_backend::PollMainLoop& inner, const std::function<bool()>& done) {
  for (int i = 0; i < 500 && !done(); ++i) inner.runFor(10ms);
}

TEST(TimedMainLoopTest, NamesTasksByTheFirstNameTheyGive) {
  linux_backend::PollMainLoop inner;
  TimedMainLoop loop(inner);
  loop.post([] {
    TaskLabel::name("monitor pass");
    TaskLabel::name("a helper");
  });
  loop.post([] {});
  loop.post([] { TaskLabel::name("control request"); });
  runUntil(inner, [&] { return loop.tasksRun() == 3; });
  // Counts only: how long each took depends on the machine.
  const auto kinds = loop.byName();
  EXPECT_NE(kinds.find("monitor pass "), std::string::npos) << kinds;
  EXPECT_NE(kinds.find("control request "), std::string::npos) << kinds;
  EXPECT_EQ(kinds.find("a helper"), std::string::npos) << kinds;
  const auto unnamed = kinds.find("posted task ");
  ASSERT_NE(unnamed, std::string::npos) << "the unnamed one, not the last name given: " << kinds;
  EXPECT_EQ(kinds.substr(kinds.find('/', unnamed), 2), "/1") << kinds;
}

// One slow task among hundreds of quick ones is the slowest, not the 99th
// percentile; with fewer than a hundred tasks the percentile is the slowest.
TEST(TimedMainLoopTest, ThePercentileLeavesOutTheRareSlowTask) {
  linux_backend::PollMainLoop inner;
  TimedMainLoop loop(inner);
  loop.post([] { spin(20ms); });
  for (int i = 0; i < 300; ++i) loop.post([] {});
  runUntil(inner, [&] { return loop.tasksRun() == 301; });
  EXPECT_GE(loop.slowestTask(), 20ms);
  EXPECT_LT(loop.percentile99(), 5ms);

  loop.restart();
  loop.post([] { spin(20ms); });
  loop.post([] {});
  runUntil(inner, [&] { return loop.tasksRun() == 2; });
  EXPECT_GE(loop.percentile99(), 20ms);
}

}  // namespace
}  // namespace nimbra::app
