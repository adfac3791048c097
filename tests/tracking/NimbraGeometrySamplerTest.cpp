/*
 * Drives NimbraGeometrySampler against a simulated desktop, accessibility layer, work queue and
 * main loop, all stepped by hand. Each read is expected to run on a queue named from the sampler's
 * label, then hand its sample back on a later main-loop turn, so the helper checks that nothing
 * arrives after either step alone. A sample holds a focused frame and a list of clear regions: the
 * focused window or all the app's windows first, then the companions' windows. The tests cover
 * permission, minimised and unreadable windows, reads that skip the queue, call order, and a
 * sampler destroyed before its queue runs.
 */
#include <gtest/gtest.h>

#include "backends/sim/ManualWorkQueue.h"
#include "backends/sim/SimAccessibility.h"
#include "backends/sim/SimDesktop.h"
#include "backends/sim/SimMainLoop.h"
#include "tracking/NimbraGeometrySampler.h"

namespace nimbra {
namespace {

using sim::SimAccessibility;

// An editor with two windows and a companion palette application, on a
// 1920 x 1080 primary screen. Frames in screen space.
class NimbraGeometrySamplerTest : public testing::Test {
 protected:
  // Trust is granted up front; the permission test revokes it to reach the empty-sample path.
  NimbraGeometrySamplerTest() { ax.setTrusted(true); }

  // Asks for a sample, runs the queue and the main loop, and returns every
  // sample delivered.
  std::vector<NimbraGeometrySample> sample(bool allAppWindows, std::vector<ProcessID> companions,
                                           WindowNumber window = 0) {
    std::vector<NimbraGeometrySample> delivered;
    sampler.read(editor, window, kTop, allAppWindows, std::move(companions),
                 [&](NimbraGeometrySample s) { delivered.push_back(std::move(s)); });
    // Together with the next check, this pins the delivery contract: a read neither runs inside
    // read() nor calls back from the queue, and only runPending() delivers.
    EXPECT_TRUE(delivered.empty()) << "nothing is read before the queue runs";
    queue().drain();
    EXPECT_TRUE(delivered.empty()) << "the result is delivered on the main loop";
    loop.runPending();
    return delivered;
  }

  // The queue is found by the sampler's label plus the window-geometry suffix, so this name must
  // follow the label the fixture's sampler is built with.
  sim::ManualWorkQueue& queue() { return *queues.queue("com.brisval.nimbra.window-geometry"); }

  // Passed to every read as its top value; it equals the 1080-point height of the primary screen.
  static constexpr double kTop = 1080;
  sim::SimMainLoop loop;
  sim::SimDesktop desktop{loop};
  SimAccessibility ax{desktop};
  sim::ManualWorkQueues queues;
  NimbraGeometrySampler sampler{ax, loop, queues, "com.brisval.nimbra"};
  ProcessID editor = desktop.addApp("com.example.editor", "Editor");
  ProcessID palette = desktop.addApp("com.example.palette", "Palette");
  // Windows are added palette first, then Back, then Front; the tests treat Front as the editor's
  // focused window and list it before Back.
  WindowNumber tools = desktop.addWindow(palette, "Tools", Rect{1500, 100, 300, 700});
  WindowNumber back = desktop.addWindow(editor, "Back", Rect{10, 20, 500, 400});
  WindowNumber front = desktop.addWindow(editor, "Front", Rect{100, 430, 800, 600});
  // The expected frames repeat the added rectangles, so a sample in screen space reports them
  // unchanged.
  const Rect frontFrame{100, 430, 800, 600};
  const Rect backFrame{10, 20, 500, 400};
  const Rect toolsFrame{1500, 100, 300, 700};
};

TEST_F(NimbraGeometrySamplerTest, FocusedWindowAloneThenCompanions) {
  EXPECT_EQ(sampler.queueLabel(), "com.brisval.nimbra.window-geometry");
  // Without allAppWindows only the focused window is cleared, then each companion's windows
  // follow: Front, then Tools.
  const auto samples = sample(false, {palette});
  ASSERT_EQ(samples.size(), 1u);
  EXPECT_EQ(samples[0].focused, frontFrame);
  EXPECT_EQ(samples[0].clearRegions, (std::vector<Rect>{frontFrame, toolsFrame}));
}

TEST_F(NimbraGeometrySamplerTest, AWindowNamedExactlyStaysSharpRatherThanTheFocusedOne) {
  // With exact window naming on, the window number passed wins over the focused window, and with
  // no companions the regions hold Back alone.
  ax.setNamesWindows(true);
  const auto samples = sample(false, {}, back);
  ASSERT_EQ(samples.size(), 1u);
  EXPECT_EQ(samples[0].focused, backFrame);
  EXPECT_EQ(samples[0].clearRegions, (std::vector<Rect>{backFrame}));
}

// Where the desktop answers from memory the read is made at once, without
// the queue, and still delivered on a later turn of the main loop.
TEST_F(NimbraGeometrySamplerTest, ReadsFromMemoryAreMadeAtOnceAndDeliveredLater) {
  // The read is made inside read() itself, so moving Front afterwards must not change the sample,
  // yet delivery still waits for runPending().
  ax.setReadsFromMemory(true);
  std::vector<NimbraGeometrySample> delivered;
  sampler.read(editor, 0, kTop, false, {palette},
               [&](NimbraGeometrySample s) { delivered.push_back(std::move(s)); });
  // Moved before the turn: the sample is of the moment it was asked for.
  desktop.moveWindow(front, Rect{0, 0, 10, 10});
  EXPECT_TRUE(delivered.empty()) << "never from inside read()";
  loop.runPending();
  ASSERT_EQ(delivered.size(), 1u) << "the queue was never run";
  EXPECT_EQ(delivered[0].focused, frontFrame);
  EXPECT_EQ(delivered[0].clearRegions, (std::vector<Rect>{frontFrame, toolsFrame}));
}

TEST_F(NimbraGeometrySamplerTest, AllAppWindowsThenCompanions) {
  // Process 99999 owns no window, so it adds nothing; the editor's windows come front to back,
  // then the palette's.
  const auto samples = sample(true, {palette, 99999});
  ASSERT_EQ(samples.size(), 1u);
  EXPECT_EQ(samples[0].clearRegions, (std::vector<Rect>{frontFrame, backFrame, toolsFrame}));
}

TEST_F(NimbraGeometrySamplerTest, MinimisedFocusedWindowKeepsOtherWindowsButNoCompanions) {
  ax.setFocusedWindow(editor, front);
  desktop.setMinimized(front, true);
  // Minimising the focused window empties focused and drops the companions; the other app windows
  // stay only when allAppWindows is set.
  auto samples = sample(true, {palette});
  ASSERT_EQ(samples.size(), 1u);
  EXPECT_EQ(samples[0], (NimbraGeometrySample{std::nullopt, {backFrame}}));

  // Without allAppWindows nothing is left, so the sample equals a default-constructed one.
  samples = sample(false, {palette});
  ASSERT_EQ(samples.size(), 1u);
  EXPECT_EQ(samples[0], NimbraGeometrySample{});
}

TEST_F(NimbraGeometrySamplerTest, UnreadableWindowListFallsBackToTheFocusedFrame) {
  // A failed window list makes the all-windows read fall back to the focused frame, still followed
  // by the companions.
  ax.script(SimAccessibility::appElement(editor), AXAttribute::windows,
            std::unexpected(AXError::failure));
  const auto samples = sample(true, {palette});
  ASSERT_EQ(samples.size(), 1u);
  EXPECT_EQ(samples[0].clearRegions, (std::vector<Rect>{frontFrame, toolsFrame}));
}

TEST_F(NimbraGeometrySamplerTest, WithoutPermissionCompletesOnceWithAnEmptySample) {
  ax.setTrusted(false);
  const auto samples = sample(true, {palette});
  ASSERT_EQ(samples.size(), 1u);
  EXPECT_EQ(samples[0], NimbraGeometrySample{});
  loop.runPending();
  queues.drainAll();
  EXPECT_EQ(samples.size(), 1u);
}

TEST_F(NimbraGeometrySamplerTest, ResultsArriveInTheOrderAsked) {
  std::vector<int> order;
  sampler.read(editor, 0, kTop, false, {}, [&](NimbraGeometrySample s) {
    EXPECT_TRUE(s.focused);
    order.push_back(1);
  });
  sampler.read(palette, 0, kTop, false, {}, [&](NimbraGeometrySample s) {
    EXPECT_EQ(s.focused, toolsFrame);
    order.push_back(2);
  });
  // Both reads share one queue, so two jobs wait and their callbacks run in the order asked; the
  // palette's focused window is Tools.
  EXPECT_EQ(queue().pending(), 2u);
  queue().drain();
  loop.runPending();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(NimbraGeometrySamplerTest, QueuedReadOutlivesTheSampler) {
  int calls = 0;
  {
    // This sampler's queue name is its own label plus the suffix, apart from the fixture's queue.
    NimbraGeometrySampler shortLived{ax, loop, queues, "com.brisval.nimbra.short"};
    shortLived.read(editor, 0, kTop, true, {palette}, [&](NimbraGeometrySample s) {
      ++calls;
      EXPECT_EQ(s.focused, frontFrame);
    });
  }
  // The factory keeps the queue for the test; the work still runs safely.
  queues.queue("com.brisval.nimbra.short.window-geometry")->drain();
  // The callback fires once with Front's frame after the sampler is gone, so the queued job does
  // not need the sampler object.
  loop.runPending();
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace nimbra
