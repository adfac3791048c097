// The loop the program measures its slowest task with, over the Linux loop.

#include <gtest/gtest.h>

#include "app/TimedMainLoop.h"
#include "backends/linux/PollMainLoop.h"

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

  loop.restart();
  loop.post([] {});
  inner.runFor(5ms);
  EXPECT_EQ(loop.tasksRun(), 1u);
  EXPECT_LT(loop.slowestTask(), 20ms) << "the figure did not start afresh";
}

}  // namespace
}  // namespace nimbra::app
