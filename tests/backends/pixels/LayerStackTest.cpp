// The layer stack composed into a tile, and the tile laid into a buffer.
#include <gtest/gtest.h>

#include <cmath>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <utility>
#include <vector>

#include "backends/pixels/GlassLook.h"
#include "backends/pixels/LayerStack.h"

namespace nimbra::pixels {
namespace {

// Pixels are ARGB: shift 24 is alpha, 16 red, 8 green and 0 blue.
int channel(std::uint32_t p, int shift) { return static_cast<int>(p >> shift & 0xFF); }

// All four layers start hidden, so each test turns on only the layers it checks.
BackdropLayers hiddenLayers() {
  BackdropLayers layers;
  layers.glass.hidden = true;
  layers.mist.hidden = true;
  layers.tint.hidden = true;
  layers.grain.hidden = true;
  return layers;
}

// Hidden layers give a 1x1 transparent tile even when a grain texture is supplied.
TEST(LayerTile, HiddenLayersGiveOneTransparentPixel) {
  const ArgbImage grain(4, 4, 0xFF000000u);
  const ArgbImage tile = layerTile(hiddenLayers(), &grain);
  ASSERT_EQ(tile.width, 1);
  ASSERT_EQ(tile.height, 1);
  EXPECT_EQ(tile.at(0, 0), 0u);
}

TEST(LayerTile, TintLiesOverMistOverTheGlassTone) {
  BackdropLayers layers = hiddenLayers();
  layers.glass = {false, 1.0, GlassMaterial::hudWindow, AppearanceName::darkAqua};
  layers.mist = {false, RgbColor{1, 1, 1, 0.5}};
  layers.tint = {false, RgbColor{1, 0, 0, 0.5}};
  const std::uint32_t p = layerTile(layers, nullptr).at(0, 0);
  // tone (grey 0.12 at 0.45), then white at 0.5, then red at 0.5 on top:
  // alpha 1 - 0.55 * 0.5 * 0.5; green = (0.12 * 0.45 * 0.5 + 0.5) * 0.5.
  EXPECT_NEAR(channel(p, 24), 0.8625 * 255, 1);
  // Red is the tint's 0.5 plus half of what lies beneath it. Green has no share in the tint, so it
  // is only that half.
  EXPECT_NEAR(channel(p, 16), (0.5 + (0.12 * 0.45 * 0.5 + 0.5) * 0.5) * 255, 1);
  EXPECT_NEAR(channel(p, 8), (0.12 * 0.45 * 0.5 + 0.5) * 0.5 * 255, 1);
  // Swapping the two fills gives another colour: the order is the rule.
  std::swap(layers.mist.color, layers.tint.color);
  EXPECT_NE(layerTile(layers, nullptr).at(0, 0), p);
}

// With grain shown, the tile takes the texture's 3 x 2 size. Pixels without grain keep the opaque
// blue, and the black grain at alpha 0.5 halves blue to about 128.
TEST(LayerTile, GrainOnTopAtItsAlphaMakesATileOfTheGrainsSize) {
  ArgbImage grain(3, 2, 0);
  grain.at(1, 0) = 0xFF000000u;  // one opaque black grain
  BackdropLayers layers = hiddenLayers();
  layers.tint = {false, RgbColor{0, 0, 1, 1}};
  layers.grain = {false, 0.5};
  const ArgbImage tile = layerTile(layers, &grain);
  ASSERT_EQ(tile.width, 3);
  ASSERT_EQ(tile.height, 2);
  EXPECT_EQ(tile.at(0, 0), 0xFF0000FFu);
  EXPECT_EQ(channel(tile.at(1, 0), 24), 255);
  EXPECT_NEAR(channel(tile.at(1, 0), 0), 128, 1);  // half the blue shows through
  // Without a texture or with no alpha the grain is left out.
  EXPECT_EQ(layerTile(layers, nullptr).width, 1);
  layers.grain.alpha = 0;
  EXPECT_EQ(layerTile(layers, &grain).width, 1);
}

// A NaN tint alpha and an infinite grain alpha are both left out, so the result is the same
// transparent pixel as with every layer hidden.
TEST(LayerTile, NonFiniteStrengthsDrawNothing) {
  BackdropLayers layers = hiddenLayers();
  layers.tint = {false, RgbColor{1, 0, 0, std::numeric_limits<double>::quiet_NaN()}};
  layers.grain = {false, std::numeric_limits<double>::infinity()};
  const ArgbImage grain(2, 2, 0xFF000000u);
  const ArgbImage tile = layerTile(layers, &grain);
  EXPECT_EQ(tile.width, 1);
  EXPECT_EQ(tile.at(0, 0), 0u);
}

// The tile is indexed by buffer coordinates x%3 and y%2, not from the area's corner. Buffer pixel
// (2,1) takes tile(2,1) = 13, not tile(0,0), and pixels outside the exclusive area {2,1,9,4} keep
// their fill.
TEST(FillFromTile, TheTileIsAlignedToTheBufferNotToTheArea) {
  ArgbImage tile(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) tile.at(x, y) = static_cast<std::uint32_t>(10 * y + x + 1);
  ArgbImage buffer(10, 5, 0xDEADBEEFu);
  fillFromTile(buffer.pixels.data(), buffer.width, PixelRect{2, 1, 9, 4}, tile);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 10; ++x) {
      const bool inside = x >= 2 && x < 9 && y >= 1 && y < 4;
      EXPECT_EQ(buffer.at(x, y), inside ? tile.at(x % 3, y % 2) : 0xDEADBEEFu) << x << "," << y;
    }
  }
}

// The NIMBRA_RESOURCES environment variable must point at the resources folder. Each colour
// channel not exceeding alpha is what shows the texture is premultiplied.
TEST(LoadGrain, TheProgramsTextureLoadsPremultipliedAndAMissingFileGivesNone) {
  const char* resources = std::getenv("NIMBRA_RESOURCES");
  ASSERT_NE(resources, nullptr);
  const auto grain = loadGrain(std::filesystem::path(resources) / "NimbraSandGrain.png");
  ASSERT_TRUE(grain);
  EXPECT_GT(grain->width, 0);
  for (std::uint32_t p : grain->pixels) {
    const int a = channel(p, 24);
    ASSERT_LE(channel(p, 16), a);
    ASSERT_LE(channel(p, 8), a);
    ASSERT_LE(channel(p, 0), a);
  }
  EXPECT_FALSE(loadGrain("/nonexistent/grain.png"));
}

// faded scales alpha and colour alike: 0x80 * 0.5 gives 0x40, and 0xFF * 0.5 rounds to 0x80. A
// factor above 1 acts as 1, and NaN leaves the tile unchanged.
TEST(LayerStack, AFadedTileScalesEveryPremultipliedChannel) {
  ArgbImage tile(2, 1);
  tile.pixels = {0x80402010u, 0xFFFFFFFFu};
  EXPECT_EQ(faded(tile, 0.5).pixels, (std::vector<std::uint32_t>{0x40201008u, 0x80808080u}));
  EXPECT_EQ(faded(tile, 0).pixels, (std::vector<std::uint32_t>{0u, 0u}));
  EXPECT_EQ(faded(tile, 1).pixels, tile.pixels);
  EXPECT_EQ(faded(tile, 7).pixels, tile.pixels) << "clamped";
  EXPECT_EQ(faded(tile, std::nan("")).pixels, tile.pixels) << "not a number: left as it is";
}

TEST(GlassLook, ToneFollowsAppearanceAlphaAndMaterialAndVanishesWhenHidden) {
  BackdropLayers::Glass glass{false, 0.8, GlassMaterial::hudWindow, AppearanceName::darkAqua};
  const GlassLook dense = glassLook(glass);
  EXPECT_LT(dense.tone.red, 0.5);
  EXPECT_GT(dense.tone.alpha, 0);
  glass.appearance = std::nullopt;
  EXPECT_GT(glassLook(glass).tone.red, 0.5);
  glass.material = GlassMaterial::underWindowBackground;
  const GlassLook soft = glassLook(glass);
  EXPECT_LT(soft.tone.alpha, dense.tone.alpha);
  EXPECT_LT(soft.blurRadius, dense.blurRadius);
  glass.alpha = 0.4;
  EXPECT_NEAR(glassLook(glass).tone.alpha, soft.tone.alpha / 2, 1e-9);
  glass.hidden = true;
  EXPECT_EQ(glassLook(glass).tone.alpha, 0);
}

}  // namespace
}  // namespace nimbra::pixels
