#include <gtest/gtest.h>

#include <limits>

#include "overlay/CutoutShape.h"

namespace nimbra {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const Rect kBounds{0, 0, 1920, 1080};

TEST(CutoutShape, KeepsUsableRegionsInOrderAndSkipsTheRest) {
  const Rect a{100, 100, 800, 600};
  const Rect b{-50, 900, 300, 400};  // partly outside the bounds: still a hole
  const Rect nearLimit{999'999, 0, 10, 10};
  const std::vector<Rect> regions = {
      a,
      {10, 10, 0, 100},          // no width
      {10, 10, 100, -5},         // negative height
      {1'000'000, 10, 10, 10},   // a million
      {10, -1'000'000, 10, 10},  // minus a million
      {10, 10, 1'000'000, 10},   // a million wide
      {kNaN, 10, 10, 10},
      {10, 10, 10, kInf},
      b,
      nearLimit,
  };
  const auto cutout = cutoutFor(kBounds, regions);
  ASSERT_TRUE(cutout);
  EXPECT_EQ(cutout->bounds, kBounds);
  EXPECT_EQ(cutout->holes, (std::vector<Rect>{a, b, nearLimit}));
  EXPECT_EQ(cutout->cornerRadius, 8);
}

TEST(CutoutShape, BoundsWithoutAFinitePositiveSizeLeaveTheShapeAlone) {
  const std::vector<Rect> regions = {{10, 10, 100, 100}};
  for (const Rect& bounds : {Rect{0, 0, 0, 100}, Rect{0, 0, 100, -1}, Rect{0, 0, kNaN, 100},
                             Rect{0, 0, 100, kInf}, Rect{kNaN, 0, 100, 100}}) {
    EXPECT_FALSE(cutoutFor(bounds, regions));
  }
  const auto empty = cutoutFor(kBounds, {});
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->holes.empty());
}

TEST(CutoutShape, HolesAreClearAndEverythingElseInTheBoundsIsCovered) {
  const Cutout c = *cutoutFor(kBounds, {{100, 100, 800, 600}});
  EXPECT_FALSE(isCovered(c, {500, 400}));
  EXPECT_TRUE(isCovered(c, {50, 50}));
  EXPECT_TRUE(isCovered(c, {1000, 400}));
  EXPECT_FALSE(isCovered(c, {-1, 400})) << "outside the bounds nothing is drawn";
  EXPECT_FALSE(isCovered(c, {500, 1080}));
  EXPECT_FALSE(isCovered(c, {kNaN, 400}));
}

TEST(CutoutShape, OverlappingHolesCoverTheirCommonAreaAgain) {
  // Overlap is (500..900, 300..700).
  const Cutout c = *cutoutFor(kBounds, {{100, 100, 800, 600}, {500, 300, 800, 600}});
  EXPECT_TRUE(isCovered(c, {700, 500}));
  EXPECT_FALSE(isCovered(c, {300, 200}));
  EXPECT_FALSE(isCovered(c, {1100, 800}));
  // A third hole over the overlap clears it once more.
  const Cutout three =
      *cutoutFor(kBounds, {{100, 100, 800, 600}, {500, 300, 800, 600}, {600, 400, 100, 100}});
  EXPECT_FALSE(isCovered(three, {650, 450}));
}

TEST(CutoutShape, HoleCornersAreRoundedWithRadiusEight) {
  const Cutout c = *cutoutFor(kBounds, {{100, 100, 800, 600}});
  // Bottom-left corner: the arc is centred on (108, 108).
  EXPECT_TRUE(isCovered(c, {101, 101}));
  EXPECT_TRUE(isCovered(c, {102, 102}));   // 8.49 from the centre
  EXPECT_FALSE(isCovered(c, {103, 103}));  // 7.07 from the centre
  EXPECT_FALSE(isCovered(c, {101, 108}));  // along the straight edge
  EXPECT_FALSE(isCovered(c, {108, 101}));
  // The other three corners.
  EXPECT_TRUE(isCovered(c, {899, 101}));
  EXPECT_TRUE(isCovered(c, {101, 699}));
  EXPECT_TRUE(isCovered(c, {899, 699}));
  EXPECT_FALSE(isCovered(c, {896, 696}));
}

TEST(CutoutShape, SmallHolesGetAtMostHalfTheirShorterSideAsRadius) {
  // 10 x 6: the radius shrinks to 3, so the hole is a stadium, still open in
  // the middle and along its long sides.
  const Cutout c = *cutoutFor(kBounds, {{100, 100, 10, 6}});
  EXPECT_FALSE(isCovered(c, {105, 103}));
  EXPECT_FALSE(isCovered(c, {105, 100.5}));
  EXPECT_FALSE(isCovered(c, {100.5, 103}));
  EXPECT_TRUE(isCovered(c, {100.3, 100.3}));
}

TEST(CutoutShape, RegionsMoveIntoPanelCoordinates) {
  const Rect second{1920, 0, 1280, 1024};
  EXPECT_EQ(regionInPanel({2000, 100, 800, 600}, second), (Rect{80, 100, 800, 600}));
  EXPECT_EQ(regionInPanel({100, -300, 50, 60}, Rect{-1440, -200, 1440, 900}),
            (Rect{1540, -100, 50, 60}));
}

}  // namespace
}  // namespace nimbra

namespace nimbra {
namespace {

// A window with its menu half over it, and a dialog over both: every part of
// each stays clear, nothing around them does.
TEST(CutoutShape, ExtraRegionsOverAWindowStayClearWhereTheyOverlapIt) {
  const Rect window{100, 100, 400, 300};
  const Rect menu{450, 300, 200, 200};    // half over the window's top-right corner
  const Rect dialog{200, 200, 500, 100};  // over the window and the menu
  const auto regions = withUncoveredParts({window}, {menu, dialog, Rect{0, 0, kNaN, 1}});
  const auto cutout = cutoutFor(Rect{0, 0, 1000, 800}, regions);
  ASSERT_TRUE(cutout);
  EXPECT_EQ(regions.front(), window) << "the sample's own regions come first, as they were";
  const struct {
    Point at;
    bool covered;
  } cases[] = {
      {{300, 250}, false},  // window, under the dialog
      {{150, 150}, false},  // window alone
      {{480, 350}, false},  // window and menu
      {{600, 450}, false},  // menu alone
      {{600, 250}, false},  // menu and dialog, outside the window
      {{680, 220}, false},  // dialog alone
      {{50, 50}, true},
      {{800, 600}, true},
      {{300, 450}, true},   // above the window, left of the menu
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isCovered(*cutout, c.at), c.covered) << c.at.x << "," << c.at.y;
  }
}

}  // namespace
}  // namespace nimbra
