// The cut-out drawn into a panel's own pixels: hole geometry, anti-aliased
// coverage, the even-odd rule, the bounds, and the band a move repaints.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "backends/pixels/CutoutRaster.h"

namespace nimbra::pixels {
namespace {

constexpr std::uint32_t kTint = 0x80400000u;  // premultiplied: half-opaque dark red

// A 200 x 100 logical panel; `scale` buffer pixels per unit.
RasterGeometry panel(double scale = 1) {
  // Buffer sizes grow with `scale`, but the last field stays at the logical 100. At scale 1.5 the
  // buffer is 300 x 150.
  return RasterGeometry{static_cast<int>(200 * scale), static_cast<int>(100 * scale), scale, 100};
}

ArgbImage painted(const Cutout& cutout, const RasterGeometry& g) {
  // The starting fill is arbitrary and non-zero. Cases that expect alpha 0 show that painting
  // replaces it rather than blending over it.
  ArgbImage buffer(g.bufferWidth, g.bufferHeight, 0x12345678u);
  // The whole buffer is repainted, with a one-pixel tint image as the source.
  paintCutout(buffer.pixels.data(), buffer.width, g, PixelRect{0, 0, buffer.width, buffer.height},
              ArgbImage(1, 1, kTint), cutout);
  return buffer;
}

// Points in buffer pixels (rows from the top); `alpha` what the pixel keeps
// of the tint's alpha (0x80), within one step.
struct PointCase {
  std::string name;
  Cutout cutout;
  double scale;
  int x;
  int y;
  int alpha;
};

// Each Cutout is bounds, holes and corner radius. kOverlap's holes share x 130..160, y 40..70,
// which the even-odd rule covers again. kNarrowBounds' hole runs past the bounds' right edge at
// 100. kHalfPixel's left edge falls at 20.5, halfway across column 20.
const Cutout kLowHole{Rect{0, 0, 200, 100}, {Rect{20, 10, 60, 40}}, 8};
const Cutout kOverlap{Rect{0, 0, 200, 100}, {Rect{100, 10, 60, 60}, Rect{130, 40, 60, 50}}, 8};
const Cutout kNarrowBounds{Rect{0, 0, 100, 100}, {Rect{80, 0, 60, 100}}, 8};
const Cutout kSquare{Rect{0, 0, 200, 100}, {Rect{20, 10, 60, 40}}, 0};
const Cutout kHalfPixel{Rect{0, 0, 200, 100}, {Rect{20.5, 10, 60, 40}}, 0};

class CutoutPoints : public ::testing::TestWithParam<PointCase> {};

INSTANTIATE_TEST_SUITE_P(
    Cases, CutoutPoints,
    ::testing::Values(
        // The hole lies 10..50 up from the bottom: rows 50..89 from the top.
        PointCase{"hole_is_clear", kLowHole, 1, 50, 70, 0},
        PointCase{"same_column_above_the_hole_is_covered", kLowHole, 1, 50, 20, 0x80},
        PointCase{"just_outside_the_left_edge_is_covered", kLowHole, 1, 19, 70, 0x80},
        PointCase{"just_inside_the_left_edge_is_clear", kLowHole, 1, 20, 70, 0},
        PointCase{"corner_pixel_stays_covered", kLowHole, 1, 20, 50, 0x80},
        PointCase{"pixel_on_the_corner_arc_is_partly_covered", kLowHole, 1, 22, 52, 0x23},
        PointCase{"square_corner_is_clear", kSquare, 1, 20, 50, 0},
        PointCase{"edge_through_pixel_centres_covers_half", kHalfPixel, 1, 20, 70, 0x40},
        PointCase{"overlap_of_two_holes_is_covered", kOverlap, 1, 145, 45, 0x80},
        PointCase{"first_hole_alone_is_clear", kOverlap, 1, 110, 80, 0},
        PointCase{"second_hole_alone_is_clear", kOverlap, 1, 180, 20, 0},
        PointCase{"hole_inside_bounds_is_clear", kNarrowBounds, 1, 90, 50, 0},
        PointCase{"hole_beyond_bounds_is_not_filled", kNarrowBounds, 1, 120, 50, 0},
        PointCase{"beyond_bounds_is_clear", kNarrowBounds, 1, 150, 50, 0},
        PointCase{"scale_two_hole_is_clear", kLowHole, 2, 100, 140, 0},
        PointCase{"scale_two_above_the_hole_is_covered", kLowHole, 2, 100, 98, 0x80},
        PointCase{"scale_two_left_of_the_hole_is_covered", kLowHole, 2, 39, 140, 0x80},
        PointCase{"scale_one_and_a_half_hole_edge_moves_with_it", kLowHole, 1.5, 31, 105, 0}),
    [](const auto& info) { return info.param.name; });

TEST_P(CutoutPoints, KeepsThePartOfTheTintTheHolesLeave) {
  const auto& c = GetParam();
  const RasterGeometry g = panel(c.scale);
  // The point is given in buffer pixels, so scaled cases use doubled or 1.5x coordinates: at scale
  // 2, row 140 lies inside the hole's rows 100..179.
  const std::uint32_t p = painted(c.cutout, g).at(c.x, c.y);
  EXPECT_NEAR(static_cast<int>(p >> 24), c.alpha, 1) << std::hex << p;
  // Colour channels shrink with alpha: the pixel stays premultiplied.
  EXPECT_LE(static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 24));
}

// PixelHole is left, top, right and bottom in buffer pixels, plus the radius. Walking the diagonal
// from (28,18) to the corner (20,10), coverage must never rise: it is full 8 pixels in and zero at
// the corner itself.
TEST(CutoutRaster, CornerCoverageFallsSmoothlyAcrossTheArc) {
  // Along the diagonal of the top-left corner, from inside the hole out.
  const PixelHole hole{20, 10, 80, 50, 8};
  // Starting at full coverage means the first step is only required not to exceed 1.
  double last = 1.0;
  for (int step = 8; step >= 0; --step) {
    const double c = holeCoverage(hole, 20 + step, 10 + step);
    EXPECT_LE(c, last + 1e-9) << step;
    last = c;
  }
  EXPECT_EQ(holeCoverage(hole, 28, 18), 1.0);
  EXPECT_EQ(holeCoverage(hole, 20, 10), 0.0);
}

struct HoleCase {
  std::string name;
  Cutout cutout;
  double scale;
  PixelHole expected;
};

class HolesInBuffer : public ::testing::TestWithParam<HoleCase> {};

// Holes are flipped against the logical height and then scaled. For Rect{20,10,60,40} at scale 2,
// the top is (100-10-40)*2 = 100 and the bottom is (100-10)*2 = 180, with radius 16. A 10-wide
// hole caps radius 8 at 5, and a negative radius becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, HolesInBuffer,
    ::testing::Values(
        HoleCase{"flipped_against_the_panel_height", kLowHole, 1, PixelHole{20, 50, 80, 90, 8}},
        HoleCase{"scaled_with_its_radius", kLowHole, 2, PixelHole{40, 100, 160, 180, 16}},
        HoleCase{"radius_limited_to_half_the_short_side",
                 Cutout{Rect{0, 0, 200, 100}, {Rect{0, 0, 10, 40}}, 8}, 1,
                 PixelHole{0, 60, 10, 100, 5}},
        HoleCase{"negative_radius_is_square",
                 Cutout{Rect{0, 0, 200, 100}, {Rect{0, 0, 10, 40}}, -3}, 1,
                 PixelHole{0, 60, 10, 100, 0}}),
    [](const auto& info) { return info.param.name; });

TEST_P(HolesInBuffer, FollowTheShapeRules) {
  const auto& c = GetParam();
  const auto holes = holesInBuffer(c.cutout, panel(c.scale));
  ASSERT_EQ(holes.size(), 1u);
  EXPECT_EQ(holes[0], c.expected);
}

TEST(HolesInBuffer, EmptyAndNonFiniteHolesAreLeftOut) {
  const Cutout cutout{Rect{0, 0, 200, 100},
                      {Rect{0, 0, 0, 10}, Rect{0, 0, 10, -1},
                       Rect{std::numeric_limits<double>::quiet_NaN(), 0, 10, 10},
                       Rect{5, 5, 10, 10}},
                      8};
  // The holes with zero width, negative height or a NaN x are left out, so only Rect{5,5,10,10}
  // remains.
  EXPECT_EQ(holesInBuffer(cutout, panel()).size(), 1u);
}

struct BandCase {
  std::string name;
  Cutout before;
  Cutout after;
  double scale;
  PixelRect expected;
};

// The bounds match the whole 200 x 100 panel, so only the hole and the radius vary between cases.
Cutout withHole(const Rect& hole, double radius = 8) {
  return Cutout{Rect{0, 0, 200, 100}, {hole}, radius};
}

class DamageBand : public ::testing::TestWithParam<BandCase> {};

INSTANTIATE_TEST_SUITE_P(
    Cases, DamageBand,
    ::testing::Values(
        BandCase{"unchanged_cutout_damages_nothing", kLowHole, kLowHole, 1, PixelRect{}},
        // Rows 50..89 and 40..79, columns 20..79 and 30..89, one pixel of rim.
        BandCase{"moved_hole_damages_old_and_new_extents", withHole(Rect{20, 10, 60, 40}),
                 withHole(Rect{30, 20, 60, 40}), 1, PixelRect{19, 39, 91, 91}},
        BandCase{"at_scale_two_the_band_is_in_buffer_pixels", withHole(Rect{20, 10, 60, 40}),
                 withHole(Rect{30, 20, 60, 40}), 2, PixelRect{39, 79, 181, 181}},
        BandCase{"hole_appearing_damages_only_its_extent", Cutout{Rect{0, 0, 200, 100}, {}, 8},
                 withHole(Rect{20, 10, 60, 40}), 1, PixelRect{19, 49, 81, 91}},
        BandCase{"band_is_clipped_to_the_buffer", withHole(Rect{-30, -10, 60, 40}),
                 withHole(Rect{170, 80, 60, 40}), 1, PixelRect{0, 0, 200, 100}},
        BandCase{"new_bounds_damage_everything", kLowHole,
                 Cutout{Rect{0, 0, 100, 100}, kLowHole.holes, 8}, 1, PixelRect{0, 0, 200, 100}},
        BandCase{"new_radius_damages_everything", withHole(Rect{20, 10, 60, 40}, 8),
                 withHole(Rect{20, 10, 60, 40}, 4), 1, PixelRect{0, 0, 200, 100}}),
    [](const auto& info) { return info.param.name; });

TEST_P(DamageBand, CoversEveryPixelThatChanged) {
  const auto& c = GetParam();
  const RasterGeometry g = panel(c.scale);
  // The table alone could hide a band that is too small, so both full pictures are painted and
  // every pixel outside the band is compared.
  const PixelRect band = damageBand(c.before, c.after, g);
  EXPECT_EQ(band, c.expected);
  // The rule behind the table: outside the band both pictures agree.
  const ArgbImage a = painted(c.before, g);
  const ArgbImage b = painted(c.after, g);
  for (int y = 0; y < g.bufferHeight; ++y) {
    for (int x = 0; x < g.bufferWidth; ++x) {
      const bool inBand = x >= band.x0 && x < band.x1 && y >= band.y0 && y < band.y1;
      if (!inBand) {
        ASSERT_EQ(a.at(x, y), b.at(x, y)) << x << "," << y;
      }
    }
  }
}

// Painting the new cutout only inside the band, over the old picture, must reproduce the full new
// picture exactly. Scale 1.5 and a second hole that appears make rounding at the band's edges
// matter.
TEST(PaintCutout, RepaintingOnlyTheBandGivesTheWholePicture) {
  const RasterGeometry g = panel(1.5);
  const Cutout before = withHole(Rect{20, 10, 60, 40});
  const Cutout after = Cutout{Rect{0, 0, 200, 100}, {Rect{90, 30, 50, 50}, Rect{25, 5, 30, 30}}, 8};
  ArgbImage buffer = painted(before, g);
  const PixelRect band = damageBand(before, after, g);
  // The band passed as the area limits which buffer pixels are rewritten.
  paintCutout(buffer.pixels.data(), buffer.width, g, band, ArgbImage(1, 1, kTint), after);
  EXPECT_EQ(buffer.pixels, painted(after, g).pixels);
}

}  // namespace
}  // namespace nimbra::pixels
