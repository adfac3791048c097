// One read of a compositor's windows serves the readers of a pass, and a
// change (a focus, an event) is read anew; an answer is parsed only when it
// differs from the last one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/wayland/SnapshotCache.h"

namespace nimbra::wayland {
namespace {

using namespace std::chrono_literals;

class CountingCompositor final : public CompositorIpc {
 public:
  std::optional<CompositorSnapshot> readWindows() override {
    ++reads;
    if (failing) return std::nullopt;
    CompositorSnapshot s;
    s.windows.push_back(CompositorWindow{.id = reads});
    return s;
  }
  bool focusWindow(std::int64_t id) override {
    focused = id;
    return true;
  }
  int reads = 0;
  bool failing = false;
  std::int64_t focused = 0;
};

TEST(SnapshotCacheTest, ReadsOnceWhileFreshAndAnewAfterAChange) {
  CountingCompositor compositor;
  TimePoint now{};
  SnapshotCache cache(compositor, [&now] { return now; }, 8ms);
  EXPECT_EQ(cache.readWindows()->windows[0].id, 1);
  now += 5ms;
  EXPECT_EQ(cache.readWindows()->windows[0].id, 1);  // the same pass
  now += 5ms;
  EXPECT_EQ(cache.readWindows()->windows[0].id, 2);  // stale: read again
  cache.invalidate();                                 // an event came
  EXPECT_EQ(cache.readWindows()->windows[0].id, 3);
  EXPECT_TRUE(cache.focusWindow(7));
  EXPECT_EQ(compositor.focused, 7);
  EXPECT_EQ(cache.readWindows()->windows[0].id, 4);  // a focus changes the order
}

TEST(SnapshotCacheTest, AFailedReadIsNotKept) {
  CountingCompositor compositor;
  TimePoint now{};
  SnapshotCache cache(compositor, [&now] { return now; }, 8ms);
  compositor.failing = true;
  EXPECT_FALSE(cache.readWindows());
  compositor.failing = false;
  EXPECT_TRUE(cache.readWindows());
  EXPECT_EQ(compositor.reads, 2);
}

TEST(ParsedAnswerTest, TheSameAnswerIsParsedOnceAndAFailedParseIsNotKept) {
  ParsedAnswer memo;
  std::vector<std::string> parsed;
  const auto parse = [&parsed](const std::string& text) -> std::optional<CompositorSnapshot> {
    parsed.push_back(text);
    if (text == "broken") return std::nullopt;
    CompositorSnapshot s;
    s.windows.push_back(CompositorWindow{.id = static_cast<std::int64_t>(text.size())});
    return s;
  };
  EXPECT_EQ(memo.snapshot("ab", parse)->windows[0].id, 2);
  EXPECT_EQ(memo.snapshot("ab", parse)->windows[0].id, 2);  // a still desktop
  EXPECT_EQ(memo.snapshot("abc", parse)->windows[0].id, 3);  // a window moved
  EXPECT_FALSE(memo.snapshot("broken", parse));
  EXPECT_FALSE(memo.snapshot("broken", parse)) << "a failure is not served from memory";
  EXPECT_EQ(memo.snapshot("abc", parse)->windows[0].id, 3);
  EXPECT_EQ(parsed, (std::vector<std::string>{"ab", "abc", "broken", "broken", "abc"}));
}

}  // namespace
}  // namespace nimbra::wayland
