// The panel's pictures drawn on memory images: no X server needed.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "backends/x11/CutoutMask.h"
#include "backends/x11/PanelPainter.h"

namespace nimbra::x11 {
namespace {

// An image surface owned by the test.
class Image {
 public:
  // The object owns both the surface and a context drawing on it. The destructor releases the
  // context before the surface.
  Image(cairo_format_t format, int w, int h)
      : surface_(cairo_image_surface_create(format, w, h)), cr_(cairo_create(surface_)) {}
  ~Image() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  cairo_t* cr() { return cr_; }
  cairo_surface_t* surface() { return surface_; }
  // Pending drawing is flushed before the memory is read. Rows are stride bytes apart, which can
  // be more than width times 4, so the row start comes from the stride. The pixel is then read as
  // one native 32-bit word, laid out 0xAARRGGBB with premultiplied colour.
  std::uint32_t argb(int x, int y) {
    cairo_surface_flush(surface_);
    const auto* row =
        cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    return reinterpret_cast<const std::uint32_t*>(row)[x];
  }
  // In an A8 surface each pixel is one byte, so x indexes straight into the row: 255 is fully
  // covered and 0 is clear.
  int a8(int x, int y) {
    cairo_surface_flush(surface_);
    return cairo_image_surface_get_data(surface_)[y * cairo_image_surface_get_stride(surface_) + x];
  }

 private:
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// Points are in X's downward pixel coordinates of a 200 x 100 panel.
struct MaskCase {
  std::string name;
  Cutout cutout;
  int x;
  int y;
  bool covered;
};

class CutoutMaskPoints : public ::testing::TestWithParam<MaskCase> {};

// In kLowHole, points on the hole's left edge at (20, 50) and (20, 70) differ below, with the
// corner covered and the middle clear, so the hole's corners are rounded.
const Cutout kLowHole{Rect{0, 0, 200, 100}, {Rect{20, 10, 60, 40}}, 8};
// The holes overlap at x 130..160 and rows 30..60 from the top. The point (145, 45) lies in both
// and stays covered, so two overlapping holes cancel there.
const Cutout kOverlap{Rect{0, 0, 200, 100}, {Rect{100, 10, 60, 60}, Rect{130, 40, 60, 50}}, 8};
// The hole reaches x 140 but the bounds end at x 100, and nothing right of the bounds is drawn:
// both x 120 and x 150 stay at 0.
const Cutout kNarrowBounds{Rect{0, 0, 100, 100}, {Rect{80, 0, 60, 100}}, 8};

INSTANTIATE_TEST_SUITE_P(Cases, CutoutMaskPoints,
                         ::testing::Values(
                             // The hole lies 10..50 up from the bottom: rows 50..89 from the top.
                             MaskCase{"hole_is_clear", kLowHole, 50, 70, false},
                             MaskCase{"same_x_above_hole_is_covered", kLowHole, 50, 20, true},
                             MaskCase{"hole_corner_is_rounded", kLowHole, 20, 50, true},
                             MaskCase{"hole_edge_mid_is_clear", kLowHole, 20, 70, false},
                             MaskCase{"overlap_of_two_holes_is_covered", kOverlap, 145, 45, true},
                             MaskCase{"first_hole_alone_is_clear", kOverlap, 110, 80, false},
                             MaskCase{"second_hole_alone_is_clear", kOverlap, 180, 20, false},
                             MaskCase{"hole_inside_bounds_clear", kNarrowBounds, 90, 50, false},
                             MaskCase{"hole_beyond_bounds_not_filled", kNarrowBounds, 120, 50,
                                      false},
                             MaskCase{"beyond_bounds_not_filled", kNarrowBounds, 150, 50, false}),
                         [](const auto& info) { return info.param.name; });

TEST_P(CutoutMaskPoints, CoversWhatTheShapeRulesCover) {
  const auto& c = GetParam();
  Image mask(CAIRO_FORMAT_A8, 200, 100);
  drawCutout(mask.cr(), c.cutout, 100);
  EXPECT_EQ(mask.a8(c.x, c.y), c.covered ? 255 : 0);
}

// Each painter case starts from every layer hidden and turns on only the layer it checks.
BackdropLayers hiddenLayers() {
  BackdropLayers layers;
  layers.glass.hidden = true;
  layers.mist.hidden = true;
  layers.tint.hidden = true;
  layers.grain.hidden = true;
  return layers;
}

// The target is first painted opaque red, so a zero pixel afterwards shows the painter clears the
// old content instead of drawing over it.
TEST(PanelPainter, HiddenLayersLeaveTheLivePanelFullyTransparentEvenOverOldContent) {
  Image target(CAIRO_FORMAT_ARGB32, 8, 8);
  cairo_set_source_rgba(target.cr(), 1, 0, 0, 1);
  cairo_paint(target.cr());
  paintPanel(target.cr(), PanelPicture{8, 8, hiddenLayers(), nullptr, nullptr});
  EXPECT_EQ(target.argb(3, 3), 0u);
}

// At alpha 0.5, 0.5 × 255 ≈ 128 for alpha. Red is premultiplied, 1 × 0.5 × 255 ≈ 128, and green
// and blue, the low 16 bits, stay 0.
TEST(PanelPainter, TintIsAPremultipliedTranslucentFill) {
  Image target(CAIRO_FORMAT_ARGB32, 8, 8);
  BackdropLayers layers = hiddenLayers();
  layers.tint = {false, RgbColor{1, 0, 0, 0.5}};
  paintPanel(target.cr(), PanelPicture{8, 8, layers, nullptr, nullptr});
  const std::uint32_t p = target.argb(2, 5);
  EXPECT_NEAR(p >> 24, 128, 1);
  EXPECT_NEAR((p >> 16) & 0xFF, 128, 1);  // red, premultiplied
  EXPECT_EQ(p & 0xFFFF, 0u);
}

// White mist at 0.5 over opaque blue gives red 0.5 × 255 ≈ 128, while blue stays 255 because both
// sources are full blue. Alpha is 0xFF because the snapshot beneath is opaque.
TEST(PanelPainter, SnapshotBaseIsOpaqueWithMistMixedOverIt) {
  Image snapshot(CAIRO_FORMAT_ARGB32, 8, 8);
  cairo_set_source_rgb(snapshot.cr(), 0, 0, 1);
  cairo_paint(snapshot.cr());
  Image target(CAIRO_FORMAT_ARGB32, 8, 8);
  BackdropLayers layers = hiddenLayers();
  layers.mist = {false, RgbColor{1, 1, 1, 0.5}};
  paintPanel(target.cr(), PanelPicture{8, 8, layers, nullptr, snapshot.surface()});
  const std::uint32_t p = target.argb(4, 4);
  EXPECT_EQ(p >> 24, 0xFFu);
  EXPECT_NEAR((p >> 16) & 0xFF, 128, 1);
  EXPECT_EQ(p & 0xFF, 0xFFu);
}

// Only the texture's top-left pixel is opaque black, so at alpha 0.5 the tiled copies land where x
// and y are multiples of 4, such as (4, 0) or (8, 4), with alpha ≈ 128. Every other pixel stays 0.
TEST(PanelPainter, GrainTilesFromTheTopLeftAtItsAlpha) {
  pixels::ArgbImage grain(4, 4);
  grain.at(0, 0) = 0xFF000000u;
  Image target(CAIRO_FORMAT_ARGB32, 10, 10);
  BackdropLayers layers = hiddenLayers();
  layers.grain = {false, 0.5};
  paintPanel(target.cr(), PanelPicture{10, 10, layers, &grain, nullptr});
  for (auto [x, y] : {std::pair{0, 0}, {4, 0}, {0, 8}, {8, 4}}) {
    EXPECT_NEAR(target.argb(x, y) >> 24, 128, 1) << x << "," << y;
  }
  EXPECT_EQ(target.argb(1, 1), 0u);
  EXPECT_EQ(target.argb(5, 6), 0u);
}

// The grain layer is visible at full alpha but has no texture, and the target must stay empty.
TEST(PanelPainter, GrainWithoutTextureDrawsNothing) {
  Image target(CAIRO_FORMAT_ARGB32, 4, 4);
  BackdropLayers layers = hiddenLayers();
  layers.grain = {false, 1.0};
  paintPanel(target.cr(), PanelPicture{4, 4, layers, nullptr, nullptr});
  EXPECT_EQ(target.argb(1, 1), 0u);
}

}  // namespace
}  // namespace nimbra::x11
