/*
 * Tests the helpers that describe backdrop panels before any panel exists. They cover the title
 * built from a screen's origin and the saturating conversion of double coordinates to 64-bit
 * integers. They also cover the two panel specs the coordinators ask hosts for, and the filter
 * that keeps only screens with a finite, positive area.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "overlay/OverlayPanels.h"

namespace nimbra {
namespace {

// Edge values for the coordinate conversion. kMax and kMin are the saturation limits it must clamp
// to.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
constexpr auto kMin = std::numeric_limits<std::int64_t>::min();

// The origin truncates towards zero rather than flooring. So -0.7 gives 0 and -1079.9 gives -1079,
// not -1080, and 1920.5 drops its fraction.
TEST(OverlayPanels, TitleCarriesTheScreenOriginTruncatedTowardsZero) {
  struct Case {
    Rect frame;
    const char* title;
  };
  const Case cases[] = {
      {{0, 0, 1920, 1080}, "BRISVAL_NIMBRA_BACKDROP_0_0"},
      {{-1440, 0, 1440, 900}, "BRISVAL_NIMBRA_BACKDROP_-1440_0"},
      {{1920.5, 0, 1280, 800}, "BRISVAL_NIMBRA_BACKDROP_1920_0"},
      {{-0.7, -1079.9, 10, 10}, "BRISVAL_NIMBRA_BACKDROP_0_-1079"},
  };
  for (const auto& c : cases) EXPECT_EQ(backdropPanelTitle(c.frame), c.title);
}

// NaN maps to 0, and anything past the int64 range pins to its nearest end. 2^63 is one past kMax,
// so it clamps; -2^63 is exactly kMin.
TEST(OverlayPanels, CoordinateConversionNeverOverflows) {
  EXPECT_EQ(truncatedCoordinate(kNaN), 0);
  EXPECT_EQ(truncatedCoordinate(kInf), kMax);
  EXPECT_EQ(truncatedCoordinate(-kInf), kMin);
  EXPECT_EQ(truncatedCoordinate(1e300), kMax);
  EXPECT_EQ(truncatedCoordinate(-1e300), kMin);
  EXPECT_EQ(truncatedCoordinate(9223372036854775808.0), kMax);  // 2^63
  EXPECT_EQ(truncatedCoordinate(-9223372036854775808.0), kMin);
  // Truncation, not floor: -2.9 becomes -2.
  EXPECT_EQ(truncatedCoordinate(-2.9), -2);
}

// The stationary panel sits at normal level, takes clicks and carries the origin title. The
// compatibility panel floats, lets the mouse through, has no title and no click handler. Both show
// on all workspaces.
TEST(OverlayPanels, StationaryAndCompatibilityPanelsDifferInLevelClicksAndTitle) {
  int clicks = 0;
  const Rect frame{-1440, 0, 1440, 900};
  const PanelSpec stationary = stationaryPanelSpec(frame, [&] { ++clicks; });
  EXPECT_EQ(stationary.frame, frame);
  EXPECT_EQ(stationary.title, "BRISVAL_NIMBRA_BACKDROP_-1440_0");
  EXPECT_EQ(stationary.level, PanelLevel::normal);
  EXPECT_FALSE(stationary.ignoresMouse);
  EXPECT_TRUE(stationary.allWorkspaces);
  // Asserted first, because calling an empty std::function would throw std::bad_function_call
  // instead of failing the test.
  ASSERT_TRUE(stationary.onMouseDown);
  stationary.onMouseDown();
  EXPECT_EQ(clicks, 1);

  const PanelSpec compatibility = compatibilityPanelSpec(frame);
  EXPECT_EQ(compatibility.frame, frame);
  EXPECT_TRUE(compatibility.title.empty());
  EXPECT_EQ(compatibility.level, PanelLevel::floating);
  EXPECT_TRUE(compatibility.ignoresMouse);
  EXPECT_TRUE(compatibility.allWorkspaces);
  EXPECT_FALSE(compatibility.onMouseDown);
}

// A frame is dropped if its width or height is zero or negative, or if any of its four values is
// NaN or infinite.
TEST(OverlayPanels, OnlyFiniteScreensWithAnAreaAreUsable) {
  const Rect good{0, 0, 1920, 1080};
  const Rect left{-1440, 0, 1440, 900};
  const std::vector<Screen> screens = {
      {good, good},
      {Rect{0, 0, 0, 1080}, {}},
      {Rect{0, 0, 1920, -1}, {}},
      {Rect{kNaN, 0, 1920, 1080}, {}},
      {Rect{0, kInf, 1920, 1080}, {}},
      {Rect{0, 0, kInf, 1080}, {}},
      {Rect{0, 0, 1920, kNaN}, {}},
      {left, left},
  };
  // Usable frames come back in input order, so the two good screens keep their relative places.
  EXPECT_EQ(usableScreenFrames(screens), (std::vector<Rect>{good, left}));
  EXPECT_TRUE(usableScreenFrames({}).empty());
}

}  // namespace
}  // namespace nimbra
