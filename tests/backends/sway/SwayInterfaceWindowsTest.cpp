// Where the program's own windows go on sway: the frame kept inside the
// work area nearest it, read from GET_WORKSPACES.

#include <gtest/gtest.h>

#include "backends/sway/SwayInterfaceWindows.h"

namespace nimbra::sway {
namespace {

// Two outputs side by side, each with a 30-pixel bar at its top; the
// right-hand one's workspace is not visible on the left one.
constexpr const char* kWorkspaces = R"([
  {"name": "1", "visible": true, "output": "A", "rect": {"x": 0, "y": 30, "width": 1280, "height": 690}},
  {"name": "2", "visible": false, "output": "A", "rect": {"x": 0, "y": 0, "width": 1280, "height": 720}},
  {"name": "3", "visible": true, "output": "B", "rect": {"x": 1280, "y": 30, "width": 1920, "height": 1050}}
])";

TEST(SwayInterfaceWindows, ReadsTheVisibleWorkspacesUsableAreas) {
  EXPECT_EQ(visibleWorkAreas(kWorkspaces),
            (std::vector<Rect>{{0, 30, 1280, 690}, {1280, 30, 1920, 1050}}));
  EXPECT_TRUE(visibleWorkAreas("not json").empty());
  EXPECT_TRUE(visibleWorkAreas(R"({"error": "no"})").empty());
}

TEST(SwayInterfaceWindows, KeepsTheFrameInsideTheNearestWorkArea) {
  const auto areas = visibleWorkAreas(kWorkspaces);
  struct Case {
    const char* what;
    Rect frame;
    Rect placed;
  } cases[] = {
      {"inside stays", {100, 100, 380, 600}, {100, 100, 380, 600}},
      {"over the bar moves below it", {500, 5, 380, 600}, {500, 30, 380, 600}},
      {"past the right edge of its output comes back onto it",
       {1200, 40, 380, 600},
       {900, 40, 380, 600}},
      {"past the far right comes back", {3100, 40, 380, 600}, {2820, 40, 380, 600}},
      {"below the bottom of the left output", {20, 700, 380, 600}, {20, 120, 380, 600}},
      {"taller than the area keeps its top inside", {20, 10, 380, 900}, {20, 30, 380, 900}},
  };
  for (const auto& c : cases) EXPECT_EQ(keepInside(c.frame, areas), c.placed) << c.what;
  EXPECT_EQ(keepInside({5, 5, 10, 10}, {}), (Rect{5, 5, 10, 10})) << "no areas known";
}

TEST(SwayInterfaceWindows, FindsThisProcesssWindowByTitle) {
  SwayTree tree;
  tree.windows = {{.id = 4, .pid = 10, .title = "BRISVAL NIMBRA"},
                  {.id = 7, .pid = 20, .title = "BRISVAL NIMBRA — Settings"},
                  {.id = 9, .pid = 20, .title = "BRISVAL NIMBRA"}};
  EXPECT_EQ(ownWindow(tree, 20, "BRISVAL NIMBRA"), 9);
  EXPECT_EQ(ownWindow(tree, 20, "BRISVAL NIMBRA — Settings"), 7);
  EXPECT_EQ(ownWindow(tree, 30, "BRISVAL NIMBRA"), std::nullopt);
}

}  // namespace
}  // namespace nimbra::sway
