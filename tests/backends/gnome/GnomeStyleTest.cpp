/*
 * Checks how backdrop layers become the values sent to the GNOME Shell extension, and how the
 * extension's reported numbers become a state and advice. gnomeStyle packs only the layers that
 * are not hidden, so a default or all-hidden BackdropLayers must give a default GnomeStyle, while
 * packColour clamps each channel into range.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "backends/gnome/GnomeExtensionCheck.h"
#include "backends/gnome/GnomeStyle.h"

namespace nimbra::gnome {
namespace {

TEST(GnomeStyle, HiddenLayersDrawNothingAndShownOnesArePacked) {
  BackdropLayers layers;
  EXPECT_EQ(gnomeStyle(layers), GnomeStyle{});

  layers.tint = {false, RgbColor{1, 0.5, 0, 0.25}};
  layers.mist = {false, RgbColor{0.9, 0.9, 0.9, 1}};
  layers.grain = {false, 0.3};
  layers.glass = {false, 1, GlassMaterial::popover, std::nullopt};
  const GnomeStyle style = gnomeStyle(layers);
  // Alpha takes the top byte: 0.25 of 255 rounds to 0x40, and green 0.5 of 255 rounds to 0x80.
  EXPECT_EQ(style.tint, 0x40ff8000u);
  // 0.9 of 255 is 229.5, which rounds up to 0xe6.
  EXPECT_EQ(style.mist, 0xffe6e6e6u);
  EXPECT_DOUBLE_EQ(style.grain, 0.3);
  // Shown glass turns blur on; the radius is only checked to be positive.
  EXPECT_TRUE(style.blur);
  EXPECT_GT(style.blurRadius, 0);

  // Hidden again: the values they carried are not sent.
  layers.tint.hidden = layers.mist.hidden = layers.grain.hidden = layers.glass.hidden = true;
  EXPECT_EQ(gnomeStyle(layers), GnomeStyle{});
}

TEST(GnomeStyle, ColoursOutOfRangeAreClampedNotWrapped) {
  // Red 2 and alpha 1.5 clamp to 0xff, green -1 clamps to 0 and blue 0.5 gives 0x80; wrapping
  // would give other bytes.
  EXPECT_EQ(packColour(RgbColor{2, -1, 0.5, 1.5}), 0xffff0080u);
  // A NaN channel packs as 0.
  EXPECT_EQ(packColour(RgbColor{std::nan(""), 0, 0, 1}), 0xff000000u);
}

TEST(GnomeExtensionState, TheShellsNumbersMapToWhatTheUserMustDo) {
  struct Case {
    bool found;
    std::optional<double> state;
    std::optional<bool> enabled;
    ExtensionState expected;
  };
  // An unknown number such as 99 counts as not installed, and 2 gives disabled or not loaded
  // depending on whether the extension is enabled.
  const Case cases[] = {
      {false, std::nullopt, std::nullopt, ExtensionState::notInstalled},
      {true, 99.0, false, ExtensionState::notInstalled},
      {true, 1.0, true, ExtensionState::active},
      {true, 2.0, false, ExtensionState::disabled},
      {true, 6.0, false, ExtensionState::notLoaded},  // installed after the shell started
      {true, 2.0, true, ExtensionState::notLoaded},
      {true, 3.0, true, ExtensionState::failed},
      {true, 4.0, true, ExtensionState::failed},  // out of date
  };
  for (const auto& c : cases) {
    EXPECT_EQ(extensionState(c.found, c.state, c.enabled), c.expected)
        << "state " << c.state.value_or(-1) << " enabled " << c.enabled.value_or(false);
  }
}

TEST(GnomeExtensionState, EveryAdviceButActiveNamesTheCommand) {
  // The failed state is not checked here; each of these three must name the enable command with
  // the given id.
  for (auto state : {ExtensionState::notInstalled, ExtensionState::disabled, ExtensionState::notLoaded}) {
    EXPECT_NE(extensionAdvice(state, "nimbra@brisval.com").find("gnome-extensions enable nimbra@brisval.com"),
              std::string::npos);
  }
  EXPECT_NE(extensionAdvice(ExtensionState::notLoaded, "x@y").find("log"), std::string::npos);
  // An active extension needs no advice, so its text is empty.
  EXPECT_EQ(extensionAdvice(ExtensionState::active, "x@y"), "");
}

}  // namespace
}  // namespace nimbra::gnome
