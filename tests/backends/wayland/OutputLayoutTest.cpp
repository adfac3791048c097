// Wayland outputs as the core's screens, and the buffers a panel draws into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/wayland/OutputLayout.h"

namespace nimbra::wayland {
namespace {

// One set of outputs and the screens expected from it, primary first.
struct LayoutCase {
  std::string name;
  std::vector<OutputGeometry> outputs;
  std::vector<Rect> screens;  // in the core's order
};

// Builds an output at scale 1 from a name and a rectangle in the layout's own coordinates.
OutputGeometry output(const char* name, double x, double y, double w, double h) {
  return OutputGeometry{name, Rect{x, y, w, h}, 1};
}

class Screens : public ::testing::TestWithParam<LayoutCase> {};

INSTANTIATE_TEST_SUITE_P(
    Cases, Screens,
    ::testing::Values(
        LayoutCase{"no_outputs_no_screens", {}, {}},
        LayoutCase{"one_output_is_the_origin", {output("A", 0, 0, 1920, 1080)},
                   {Rect{0, 0, 1920, 1080}}},
        LayoutCase{"side_by_side_of_one_height",
                   {output("A", 0, 0, 1920, 1080), output("B", 1920, 0, 1280, 1080)},
                   {Rect{0, 0, 1920, 1080}, Rect{1920, 0, 1280, 1080}}},
        // B is shorter and top-aligned: its bottom lies 360 above A's.
        LayoutCase{"shorter_output_top_aligned",
                   {output("A", 0, 0, 1920, 1080), output("B", 1920, 0, 1280, 720)},
                   {Rect{0, 0, 1920, 1080}, Rect{1920, 360, 1280, 720}}},
        LayoutCase{"output_above_the_primary_has_positive_y",
                   {output("A", 0, 0, 1920, 1080), output("B", 0, -1080, 1920, 1080)},
                   {Rect{0, 0, 1920, 1080}, Rect{0, 1080, 1920, 1080}}},
        // The output holding the layout's origin is primary even when
        // announced second.
        LayoutCase{"primary_listed_first_whatever_the_order",
                   {output("B", 1920, 0, 1280, 1024), output("A", 0, 0, 1920, 1080)},
                   {Rect{0, 0, 1920, 1080}, Rect{1920, 56, 1280, 1024}}},
        // Nothing at the origin: the top-left-most output leads.
        LayoutCase{"no_output_at_the_origin",
                   {output("B", 3000, 500, 800, 600), output("A", 1000, 500, 800, 600)},
                   {Rect{0, 0, 800, 600}, Rect{2000, 0, 800, 600}}}),
    [](const auto& info) { return info.param.name; });

// frame and visibleFrame must be equal, since no area is taken off. In screen space y grows upward
// from the primary's bottom. For the shorter top-aligned case, B gets y = 1080 - 0 - 720 = 360.
// For the output above, y = 1080 - (-1080) - 1080 = 1080. With nothing at the origin, A at
// (1000,500) leads and its corner is subtracted from B, giving x 3000 - 1000 = 2000 and y 0.
TEST_P(Screens, AreTheOutputsInScreenSpacePrimaryFirst) {
  const auto& c = GetParam();
  const std::vector<Screen> screens = screensFor(c.outputs);
  ASSERT_EQ(screens.size(), c.screens.size());
  for (std::size_t i = 0; i < screens.size(); ++i) {
    EXPECT_EQ(screens[i].frame, c.screens[i]) << i;
    EXPECT_EQ(screens[i].visibleFrame, c.screens[i]) << i;
  }
}

// The conversion is measured against the primary's height, here 1080. A rectangle at y 0 with
// height 50 maps to 1080 - 0 - 50 = 1030, and converting back must restore the input, even for
// negative coordinates.
TEST(ScreenSpace, ConvertingThereAndBackGivesTheSameRectangle) {
  const Rect primary{0, 0, 1920, 1080};
  for (const Rect& r : {Rect{10, 20, 300, 200}, Rect{1920, -300, 1280, 1024}, Rect{-5, 900, 5, 5}}) {
    EXPECT_EQ(fromScreenSpace(toScreenSpace(r, primary), primary), r);
  }
  // A window at the top left of the primary screen sits at its top in
  // screen space.
  EXPECT_EQ(toScreenSpace(Rect{0, 0, 100, 50}, primary), (Rect{0, 1030, 100, 50}));
}

// Logical size, integer scale and an optional fractional scale in 120ths, with the buffer plan
// expected from them.
struct PlanCase {
  std::string name;
  int width;
  int height;
  int scale;
  std::optional<std::uint32_t> fractional;
  BufferPlan expected;
};

class Plans : public ::testing::TestWithParam<PlanCase> {};

INSTANTIATE_TEST_SUITE_P(
    Cases, Plans,
    ::testing::Values(
        PlanCase{"scale_one", 1920, 1080, 1, std::nullopt, BufferPlan{1920, 1080, 1, false, 1}},
        PlanCase{"integer_scale_two", 1920, 1080, 2, std::nullopt,
                 BufferPlan{3840, 2160, 2, false, 2}},
        PlanCase{"fractional_one_and_a_half_through_a_viewport", 1280, 720, 2, 180,
                 BufferPlan{1920, 1080, 1, true, 1.5}},
        // 1.25 x 1366 = 1707.5: rounded half away from zero.
        PlanCase{"fractional_rounds_half_away_from_zero", 1366, 768, 1, 150,
                 BufferPlan{1708, 960, 1, true, 1.25}},
        PlanCase{"fractional_one_is_the_logical_size", 1280, 720, 1, 120,
                 BufferPlan{1280, 720, 1, true, 1}},
        PlanCase{"nonsense_integer_scale_counts_as_one", 800, 600, 0, std::nullopt,
                 BufferPlan{800, 600, 1, false, 1}},
        PlanCase{"zero_fractional_falls_back_to_the_integer_scale", 800, 600, 2, 0,
                 BufferPlan{1600, 1200, 2, false, 2}},
        PlanCase{"empty_surface_has_no_buffer", 0, 600, 2, std::nullopt,
                 BufferPlan{0, 0, 1, false, 1}}),
    [](const auto& info) { return info.param.name; });

// A fractional scale of 180 means 180/120 = 1.5, which gives a 1920 by 1080 buffer at buffer scale
// 1, shown through a viewport. A value of 150 means 1.25: 1366 × 1.25 = 1707.5 rounds to 1708, and
// 768 × 1.25 = 960. A zero fractional scale falls back to the integer scale, an integer scale of 0
// counts as 1, and a zero width gives a 0 by 0 buffer.
TEST_P(Plans, GiveTheBufferSizeAndHowItIsShown) {
  const auto& c = GetParam();
  EXPECT_EQ(bufferPlan(c.width, c.height, c.scale, c.fractional), c.expected);
}

}  // namespace
}  // namespace nimbra::wayland
