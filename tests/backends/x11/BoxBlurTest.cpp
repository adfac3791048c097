#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "backends/x11/BoxBlur.h"

namespace nimbra::x11 {
namespace {

int channel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

double meanChannel(const ArgbImage& image, int shift) {
  double sum = 0;
  for (auto p : image.pixels) sum += channel(p, shift);
  return sum / static_cast<double>(image.pixels.size());
}

struct SizeCase {
  std::string name;
  int width;
  int height;
  int radius;
};

class BoxBlurSizes : public ::testing::TestWithParam<SizeCase> {};

// Both paths (full size for small radii, shrunk and widened for large ones)
// and pictures smaller than one box or one shrink block.
INSTANTIATE_TEST_SUITE_P(Cases, BoxBlurSizes,
                         ::testing::Values(SizeCase{"small_radius", 17, 9, 2},
                                           SizeCase{"radius_larger_than_picture", 3, 2, 3},
                                           SizeCase{"shrunk_odd_size", 101, 37, 24},
                                           SizeCase{"one_pixel_large_radius", 1, 1, 40},
                                           SizeCase{"thin_column", 1, 50, 16}),
                         [](const auto& info) { return info.param.name; });

TEST_P(BoxBlurSizes, ConstantPictureStaysExactlyConstantUpToItsEdges) {
  const auto& c = GetParam();
  const ArgbImage image(c.width, c.height, 0xC8326496u);
  const ArgbImage out = blurred(image, c.radius);
  ASSERT_EQ(out.width, c.width);
  ASSERT_EQ(out.height, c.height);
  EXPECT_EQ(out.pixels, image.pixels);
}

TEST_P(BoxBlurSizes, RowsThatAreAllAlikeStayAlikeSoTopAndBottomDoNotDarken) {
  const auto& c = GetParam();
  ArgbImage image(c.width, c.height);
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) image.at(x, y) = x % 5 < 2 ? 0xFFFFFFFFu : 0xFF202020u;
  }
  const ArgbImage out = blurred(image, c.radius);
  for (int y = 1; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) ASSERT_EQ(out.at(x, y), out.at(x, 0)) << x << "," << y;
  }
}

TEST(BoxBlur, SingleBrightPixelSpreadsSymmetricallyAndKeepsItsLight) {
  ArgbImage image(21, 21, 0);
  image.at(10, 10) = 0xFFFFFFFFu;
  const ArgbImage out = blurred(image, 2);
  // The peak drops, its neighbours light up alike on all four sides.
  EXPECT_LT(channel(out.at(10, 10), 0), 255);
  EXPECT_GT(channel(out.at(12, 10), 0), 0);
  EXPECT_EQ(out.at(12, 10), out.at(8, 10));
  EXPECT_EQ(out.at(10, 12), out.at(10, 8));
  EXPECT_EQ(out.at(12, 10), out.at(10, 12));
  // Far corners stay dark: the spread is local.
  EXPECT_EQ(out.at(0, 0), 0u);
  // Light is moved, not lost (rounding may shift the total a little).
  EXPECT_NEAR(meanChannel(out, 24) * 441, 255, 255 * 0.15);
}

TEST(BoxBlur, LargeRadiusBlursAHardEdgeIntoARampAndKeepsTheAverage) {
  ArgbImage image(240, 60);
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 240; ++x) image.at(x, y) = x < 120 ? 0xFF000000u : 0xFFFFFFFFu;
  }
  const ArgbImage out = blurred(image, 24);
  // Far from the edge the halves keep their colour; across it the light
  // rises step by step.
  EXPECT_EQ(channel(out.at(2, 30), 8), 0);
  EXPECT_EQ(channel(out.at(237, 30), 8), 255);
  const int mid = channel(out.at(120, 30), 8);
  EXPECT_GT(mid, 60);
  EXPECT_LT(mid, 200);
  for (int x = 1; x < 240; ++x) ASSERT_GE(channel(out.at(x, 30), 8), channel(out.at(x - 1, 30), 8));
  EXPECT_NEAR(meanChannel(out, 8), meanChannel(image, 8), 2.0);
  // Alpha, opaque everywhere, stays opaque.
  for (auto p : out.pixels) ASSERT_EQ(channel(p, 24), 255);
}

TEST(BoxBlur, ZeroRadiusOrEmptyPictureIsAPlainCopy) {
  ArgbImage image(4, 3);
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = static_cast<std::uint32_t>(i * 977);
  EXPECT_EQ(blurred(image, 0).pixels, image.pixels);
  EXPECT_EQ(blurred(image, -3).pixels, image.pixels);
  EXPECT_TRUE(blurred(ArgbImage{}, 10).pixels.empty());
}

}  // namespace
}  // namespace nimbra::x11
