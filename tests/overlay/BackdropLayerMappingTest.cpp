/*
 * Checks backdropLayers(), which turns a BackdropConfiguration and a StyleContext into settings
 * for four layers (glass, mist, tint and grain) plus a source. The table shows how the mode
 * chooses layers, and how frost strength drives glass and mist through the intensity curves. It
 * also shows how FrostTone, the desktop appearance and a forced interface mode settle the glass
 * appearance and the mist shade, and how GlassDepth picks the material. Separate tests check the
 * tint hue and its fallback, the StyleContext helpers, the style signature, and the switch of
 * source driven by the third argument.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/NimbraColor.h"
#include "overlay/BackdropLayerMapping.h"

namespace nimbra {
namespace {

// Both contexts leave the interface mode automatic, so the effective appearance alone decides
// between light and dark.
const StyleContext kLight{AppearanceName::aqua, NimbraAppearanceMode::automatic};
const StyleContext kDark{AppearanceName::darkAqua, NimbraAppearanceMode::automatic};

// Builds a configuration from the defaults most rows share. The colour text is the second
// constructor argument but the last argument here.
BackdropConfiguration config(BackdropMode mode, double tint, double frost,
                             FrostTone tone = FrostTone::automatic,
                             GlassDepth depth = GlassDepth::frosted, std::string hex = "#B99F84") {
  return BackdropConfiguration(mode, std::move(hex), tint, frost, tone, depth);
}

// What a layer stack should look like, without the tint's hue (checked on
// its own below).
struct Expected {
  bool glassHidden;
  double glassAlpha;
  GlassMaterial material;
  std::optional<AppearanceName> appearance;
  bool mistHidden;
  // A single grey level, expected in the red, green and blue of the mist colour alike.
  double mistWhite;
  double mistAlpha;
  bool tintHidden;
  double tintAlpha;
  bool grainHidden;
  double grainAlpha;
};

struct Row {
  const char* name;
  BackdropConfiguration config;
  StyleContext context;
  Expected expected;
};

constexpr auto popover = GlassMaterial::popover;
// Short alias used in the table for "no appearance forced on the glass".
constexpr auto none = std::nullopt;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class BackdropLayerMappingTest : public ::testing::TestWithParam<Row> {};

// Every field is compared even on hidden layers, so a hidden layer must still report alpha 0 and,
// for the mist, the grey of the current tone.
TEST_P(BackdropLayerMappingTest, MapsTheStyleOntoTheFourLayers) {
  const Row& row = GetParam();
  const BackdropLayers l = backdropLayers(row.config, row.context);
  const Expected& e = row.expected;
  EXPECT_EQ(l.glass.hidden, e.glassHidden);
  EXPECT_DOUBLE_EQ(l.glass.alpha, e.glassAlpha);
  EXPECT_EQ(l.glass.material, e.material);
  EXPECT_EQ(l.glass.appearance, e.appearance);
  EXPECT_EQ(l.mist.hidden, e.mistHidden);
  EXPECT_DOUBLE_EQ(l.mist.color.red, e.mistWhite);
  EXPECT_DOUBLE_EQ(l.mist.color.green, e.mistWhite);
  EXPECT_DOUBLE_EQ(l.mist.color.blue, e.mistWhite);
  EXPECT_DOUBLE_EQ(l.mist.color.alpha, e.mistAlpha);
  EXPECT_EQ(l.tint.hidden, e.tintHidden);
  EXPECT_DOUBLE_EQ(l.tint.color.alpha, e.tintAlpha);
  EXPECT_EQ(l.grain.hidden, e.grainHidden);
  EXPECT_DOUBLE_EQ(l.grain.alpha, e.grainAlpha);
}

// Columns: glass hidden/alpha/material/appearance, mist hidden/white/alpha,
// tint hidden/alpha, grain hidden/alpha.
INSTANTIATE_TEST_SUITE_P(
    Table, BackdropLayerMappingTest,
    ::testing::Values(
        Row{"FrostAtZeroShowsNothing",
            config(BackdropMode::frost, 0.5, 0),
            kLight,
            {true, 0, popover, none, true, 0.97, 0, true, 0, true, 0}},
        Row{"HybridInALightContext",
            config(BackdropMode::hybrid, 0.4, 0.5),
            kLight,
            {false, 0.9, popover, none, false, 0.97, 0.5, false, 0.4, true, 0}},
        Row{"GlassIsOpaqueFromAboutHalfStrength",
            config(BackdropMode::frost, 0, 0.6),
            kLight,
            {false, 1, popover, none, false, 0.97, 0.648, true, 0, true, 0}},
        Row{"FrostAboveOneCountsAsOne",
            config(BackdropMode::frost, 0, 1.3),
            kLight,
            {false, 1, popover, none, false, 0.97, 1, true, 0, true, 0}},
        Row{"DarkToneInALightContext",
            config(BackdropMode::frost, 0, 0.5, FrostTone::dark),
            kLight,
            {false, 0.9, popover, AppearanceName::darkAqua, false, 0.09, 0.5, true, 0, true, 0}},
        Row{"LightToneInADarkContext",
            config(BackdropMode::frost, 0, 0.5, FrostTone::light),
            kDark,
            {false, 0.9, popover, AppearanceName::aqua, false, 0.97, 0.5, true, 0, true, 0}},
        Row{"AutomaticToneFollowsADarkDesktop",
            config(BackdropMode::frost, 0, 0.5),
            kDark,
            {false, 0.9, popover, none, false, 0.09, 0.5, true, 0, true, 0}},
        Row{"AutomaticToneUnderAForcedDarkMode",
            config(BackdropMode::frost, 0, 0.5),
            StyleContext{AppearanceName::aqua, NimbraAppearanceMode::dark},
            {false, 0.9, popover, AppearanceName::darkAqua, false, 0.09, 0.5, true, 0, true, 0}},
        Row{"AutomaticToneUnderAForcedLightMode",
            config(BackdropMode::frost, 0, 0.5),
            StyleContext{AppearanceName::darkAqua, NimbraAppearanceMode::light},
            {false, 0.9, popover, AppearanceName::aqua, false, 0.97, 0.5, true, 0, true, 0}},
        Row{"ColorShowsTintAndGrain",
            config(BackdropMode::color, 0.5, 0.8),
            kLight,
            {true, 0, popover, none, true, 0.97, 0, false, 0.5, false, 0.475}},
        Row{"ColorAtZeroHidesTintAndGrain",
            config(BackdropMode::color, 0, 0.8),
            kLight,
            {true, 0, popover, none, true, 0.97, 0, true, 0, true, 0}},
        Row{"SoftDepth",
            config(BackdropMode::frost, 0, 0.5, FrostTone::light, GlassDepth::soft),
            kLight,
            {false, 0.9, GlassMaterial::underWindowBackground, AppearanceName::aqua, false, 0.97,
             0.5, true, 0, true, 0}},
        Row{"DenseDepth",
            config(BackdropMode::frost, 0, 0.5, FrostTone::light, GlassDepth::dense),
            kLight,
            {false, 0.9, GlassMaterial::hudWindow, AppearanceName::aqua, false, 0.97, 0.5, true, 0,
             true, 0}},
        Row{"NotANumberStrengthsHideEveryLayer",
            config(BackdropMode::hybrid, kNaN, kNaN),
            kLight,
            {true, 0, popover, none, true, 0.97, 0, true, 0, true, 0}},
        Row{"NegativeTintHidesTheTint",
            config(BackdropMode::hybrid, -0.2, 0.5),
            kLight,
            {false, 0.9, popover, none, false, 0.97, 0.5, true, 0, true, 0}}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// The tint's RGB is compared with alpha forced to 1, because the layer carries the tint strength
// (0.4 here) in its alpha. Colour text that cannot be parsed gives the default Sand, not black.
TEST(BackdropLayerMapping, TintTakesTheConfiguredColourOrTheDefaultForBadHex) {
  const RgbColor sage = NimbraColor::nimbraColor("#8DAA9A");
  const RgbColor sand = NimbraColor::nimbraColor(NimbraColor::defaultHex);
  ASSERT_NE(sage, sand);

  auto tint = backdropLayers(config(BackdropMode::hybrid, 0.4, 0.5, FrostTone::automatic,
                                    GlassDepth::frosted, "#8DAA9A"),
                             kLight)
                  .tint.color;
  EXPECT_EQ((RgbColor{tint.red, tint.green, tint.blue, 1}), sage);

  tint = backdropLayers(config(BackdropMode::hybrid, 0.4, 0.5, FrostTone::automatic,
                               GlassDepth::frosted, "not a colour"),
                        kLight)
             .tint.color;
  EXPECT_EQ((RgbColor{tint.red, tint.green, tint.blue, 1}), sand) << "not black";
  EXPECT_DOUBLE_EQ(tint.alpha, 0.4);
}

// A forced light or dark interface mode overrides the desktop for both helpers. Under automatic
// mode, isDarkContext follows the effective appearance, and glassAppearanceForAutomatic returns
// nullopt, so no appearance is forced on the glass.
TEST(StyleContext, DarkContextAndGlassAppearanceFollowTheInterfaceMode) {
  struct Case {
    StyleContext context;
    bool dark;
    std::optional<AppearanceName> glass;
  };
  const Case cases[] = {
      {{AppearanceName::aqua, NimbraAppearanceMode::automatic}, false, std::nullopt},
      {{AppearanceName::darkAqua, NimbraAppearanceMode::automatic}, true, std::nullopt},
      {{AppearanceName::darkAqua, NimbraAppearanceMode::light}, false, AppearanceName::aqua},
      {{AppearanceName::aqua, NimbraAppearanceMode::dark}, true, AppearanceName::darkAqua},
      {{AppearanceName::darkAqua, NimbraAppearanceMode::dark}, true, AppearanceName::darkAqua},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(appearanceNameText(c.context.effectiveAppearance)) + " / " +
                 std::string(appearanceModeIdentifier(c.context.mode)));
    EXPECT_EQ(isDarkContext(c.context), c.dark);
    EXPECT_EQ(glassAppearanceForAutomatic(c.context), c.glass);
  }
}

// The signature is the configuration's cacheKey, then the appearance name text, then the mode
// identifier, each after a colon. Because the appearance is part of it, one configuration gives
// different signatures on light and dark desktops.
TEST(StyleContext, SignatureJoinsKeyAppearanceAndMode) {
  const auto c = config(BackdropMode::hybrid, 0.35, 0.5);
  EXPECT_EQ(styleSignature(c, {AppearanceName::darkAqua, NimbraAppearanceMode::light}),
            c.cacheKey() + ":NSAppearanceNameDarkAqua:Light");
  EXPECT_NE(styleSignature(c, kLight), styleSignature(c, kDark));
}

// Leaving out the third argument gives a live source. With its first field true the source stays
// live even with BlurSupport::none, and with it false the source becomes snapshot. Comparing the
// whole BackdropLayers after overwriting source proves that nothing else changes.
TEST(BackdropSourceTest, ADesktopThatCannotDrawSeeThroughGetsTheStillPicture) {
  const auto c = config(BackdropMode::hybrid, 0.35, 0.5);
  EXPECT_EQ(backdropLayers(c, kLight).source, BackdropSource::live);
  EXPECT_EQ(backdropLayers(c, kLight, {true, BlurSupport::none}).source, BackdropSource::live);
  const auto still = backdropLayers(c, kLight, {false, BlurSupport::none});
  EXPECT_EQ(still.source, BackdropSource::snapshot);
  // The layers over the picture stay those of the style.
  auto live = backdropLayers(c, kLight);
  live.source = BackdropSource::snapshot;
  EXPECT_EQ(still, live);
}

}  // namespace
}  // namespace nimbra
