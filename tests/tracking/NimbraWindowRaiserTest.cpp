/*
 * Exercises NimbraWindowRaiser, which on a queue named from its label looks through an
 * application's accessibility windows and raises the one matching a pinned NimbraWindowChoice. An
 * exact title wins; otherwise the window whose width and height differ least in sum from the
 * pinned size wins, under 55 points, with the app's earlier window taking ties. The fixture adds
 * windows to a simulated desktop, drains the queue to run a raise and reads back what was raised.
 * Other tests cover permission, silent or quit apps, unreadable lists and sizes, and a choice
 * changed after asking.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "backends/sim/ManualWorkQueue.h"
#include "backends/sim/SimAccessibility.h"
#include "backends/sim/SimDesktop.h"
#include "backends/sim/SimMainLoop.h"
#include "tracking/NimbraWindowRaiser.h"

namespace nimbra {
namespace {

using sim::SimAccessibility;

class NimbraWindowRaiserTest : public testing::Test {
 protected:
  NimbraWindowRaiserTest() { ax.setTrusted(true); }

  // Windows are added front first: the application's order is the order given.
  std::vector<WindowNumber> addWindows(std::vector<std::pair<std::string, Size>> windows) {
    // Adds the windows last to first and inserts each number at the front, so numbers[i] is the
    // window given at position i.
    std::vector<WindowNumber> numbers;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
      numbers.insert(
          numbers.begin(),
          desktop.addWindow(editor, it->first, Rect{0, 0, it->second.width, it->second.height}));
    }
    return numbers;
  }

  std::vector<ElementRef> raiseAndRun(const NimbraWindowChoice& choice) {
    raiser.raise(choice);
    queue().drain();
    // Nothing is raised until the queue is drained; the result is every element the simulated
    // layer recorded as raised.
    return ax.raised();
  }

  NimbraWindowChoice pinned(std::string title, double w, double h) {
    return NimbraWindowChoice{1, editor, "Editor", std::move(title), w, h};
  }

  // True when any recorded read, on any element, was of the title attribute.
  bool titleWasRead() {
    const auto reads = ax.reads();
    return std::any_of(reads.begin(), reads.end(),
                       [](const auto& r) { return r.second == AXAttribute::title; });
  }

  sim::ManualWorkQueue& queue() { return *queues.queue("com.brisval.nimbra.window-raiser"); }
  static ElementRef el(WindowNumber n) { return SimAccessibility::elementOfWindow(n); }

  sim::SimMainLoop loop;
  sim::SimDesktop desktop{loop};
  SimAccessibility ax{desktop};
  sim::ManualWorkQueues queues;
  NimbraWindowRaiser raiser{ax, queues, "com.brisval.nimbra"};
  ProcessID editor = desktop.addApp("com.example.editor", "Editor");
};

TEST_F(NimbraWindowRaiserTest, ExactTitleBeatsExactSize) {
  const auto w = addWindows({{"Other", {800, 600}}, {"Notes", {300, 200}}});
  // Notes wins on its exact title even though Other matches the pinned 800x600 size exactly.
  EXPECT_EQ(raiseAndRun(pinned("Notes", 800, 600)), (std::vector<ElementRef>{el(w[1])}));
  EXPECT_EQ(desktop.stackingOrder().front(), w[1]);
  // The app element and each window read all get a 0.2-second messaging timeout.
  EXPECT_EQ(ax.timeoutOf(SimAccessibility::appElement(editor)), seconds(0.2));
  EXPECT_EQ(ax.timeoutOf(el(w[0])), seconds(0.2));
  EXPECT_EQ(ax.timeoutOf(el(w[1])), seconds(0.2));
}

TEST_F(NimbraWindowRaiserTest, UntitledPinReadsNoTitlesAndMatchesBySize) {
  const auto w = addWindows({{"", {400, 300}}, {"Report", {790, 610}}});
  // An empty pinned title means no title is read; Report at 790x610 is 10 + 10 = 20 away, the
  // 400x300 window 700 away.
  EXPECT_EQ(raiseAndRun(pinned("", 800, 600)), (std::vector<ElementRef>{el(w[1])}));
  EXPECT_FALSE(titleWasRead());
}

TEST_F(NimbraWindowRaiserTest, TitleThatMatchesNothingFallsBackToSize) {
  const auto w = addWindows({{"Draft", {830, 620}}});
  EXPECT_EQ(raiseAndRun(pinned("Final", 800, 600)), (std::vector<ElementRef>{el(w[0])}));
}

struct DistanceCase {
  const char* name;
  Size size;
  bool raised;
};

void PrintTo(const DistanceCase& c, std::ostream* os) { *os << c.name; }

class RaiseDistanceTest : public NimbraWindowRaiserTest,
                          public testing::WithParamInterface<DistanceCase> {};

// Distance is the sum of the width and height differences: 830x620 gives 30 + 20 = 50; 54 is
// raised and 55 is not, so the limit is strict.
TEST_P(RaiseDistanceTest, ResizedWindowIsFoundOnlyWithinFiftyFivePoints) {
  const auto w = addWindows({{"", GetParam().size}});
  const auto raised = raiseAndRun(pinned("", 800, 600));
  EXPECT_EQ(raised,
            GetParam().raised ? std::vector<ElementRef>{el(w[0])} : std::vector<ElementRef>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, RaiseDistanceTest,
                         testing::Values(DistanceCase{"Distance50", {830, 620}, true},
                                         DistanceCase{"Distance54", {854, 600}, true},
                                         DistanceCase{"Distance55", {800, 545}, false},
                                         DistanceCase{"Distance60", {830, 630}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NimbraWindowRaiserTest, EqualDistancesRaiseTheFirstInTheAppsOrder) {
  // Distances are 100, 40 and 40, so the tie between the last two goes to the one earlier in the
  // app's order.
  const auto w = addWindows({{"", {900, 600}}, {"", {820, 620}}, {"", {780, 580}}});
  // Distances 100, 40, 40.
  EXPECT_EQ(raiseAndRun(pinned("", 800, 600)), (std::vector<ElementRef>{el(w[1])}));
}

TEST_F(NimbraWindowRaiserTest, WindowsWithUnreadableSizeAreSkipped) {
  const auto w = addWindows({{"", {800, 600}}, {"", {810, 600}}});
  // A size scripted as a point-typed value cannot be read as a size, so the exact 800x600 window
  // is passed over for the one 10 away.
  ax.script(el(w[0]), AXAttribute::size, AXValue{AXGeometryValue{kAXPointType, Point{800, 600}}});
  EXPECT_EQ(raiseAndRun(pinned("", 800, 600)), (std::vector<ElementRef>{el(w[1])}));
}

TEST_F(NimbraWindowRaiserTest, WithoutPermissionNothingIsQueued) {
  addWindows({{"Notes", {800, 600}}});
  ax.setTrusted(false);
  raiser.raise(pinned("Notes", 800, 600));
  // The permission check comes before submitting, so the queue gets no job and no attribute is
  // read.
  EXPECT_EQ(queue().submitted(), 0u);
  EXPECT_TRUE(ax.reads().empty());
}

TEST_F(NimbraWindowRaiserTest, QuitOrSilentApplicationRaisesNothing) {
  addWindows({{"Notes", {800, 600}}});
  // An app that does not answer and one that has quit each leave nothing raised.
  ax.setUnresponsive(editor, true);
  EXPECT_TRUE(raiseAndRun(pinned("Notes", 800, 600)).empty());
  ax.setUnresponsive(editor, false);
  desktop.terminate(editor);
  EXPECT_TRUE(raiseAndRun(pinned("Notes", 800, 600)).empty());
}

TEST_F(NimbraWindowRaiserTest, UnreadableOrEmptyWindowListRaisesNothing) {
  addWindows({{"Notes", {800, 600}}});
  const ElementRef app = SimAccessibility::appElement(editor);
  // An empty list, text where a list is expected, and a no-value error each end the raise without
  // a window.
  for (auto result : {std::expected<AXValue, AXError>(AXValue{AXList{}}),
                      std::expected<AXValue, AXError>(AXValue{std::string("windows")}),
                      std::expected<AXValue, AXError>(std::unexpected(AXError::noValue))}) {
    ax.script(app, AXAttribute::windows, result);
    EXPECT_TRUE(raiseAndRun(pinned("Notes", 800, 600)).empty());
  }
}

TEST_F(NimbraWindowRaiserTest, QueuedRaiseUsesTheChoiceAsItWasWhenAsked) {
  const auto w = addWindows({{"First", {800, 600}}, {"Second", {400, 300}}});
  NimbraWindowChoice choice = pinned("Second", 400, 300);
  raiser.raise(choice);
  // The title is changed after raise(), yet Second is raised, so raise() holds its own copy of the
  // choice.
  choice.windowTitle = "First";
  EXPECT_TRUE(ax.raised().empty()) << "nothing happens before the queue runs";
  queue().drain();
  EXPECT_EQ(ax.raised(), (std::vector<ElementRef>{el(w[1])}));
}

}  // namespace
}  // namespace nimbra
