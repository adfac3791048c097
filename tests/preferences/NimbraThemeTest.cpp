/*
 * Tests nimbraAdaptiveColor, which reads the appearance mode from a settings store. A stored Light
 * or Dark turns an AdaptiveColor into one fixed colour. Anything else gives a dynamic colour that
 * resolves by the appearance it is drawn in.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "preferences/FakeSettingsStore.h"
#include "preferences/NimbraAppearancePreferences.h"
#include "preferences/NimbraTheme.h"

namespace nimbra {
namespace {

constexpr const char* kKey = NimbraAppearancePreferences::kStorageKey;

// dynamic is whether the result still depends on the drawing appearance; the three colours are
// what it resolves to in aqua, in darkAqua and with no appearance.
struct AdaptiveCase {
  const char* name;
  std::optional<SettingValue> stored;
  bool dynamic;
  RgbColor inAqua;      // drawn in a light view
  RgbColor inDarkAqua;  // drawn in a dark view
  RgbColor inNone;      // drawn with no appearance
};
// Makes gtest print the case name for a failing case.
void PrintTo(const AdaptiveCase& c, std::ostream* os) { *os << c.name; }

// The test colour is ink from NimbraTheme; its light and dark members are the two possible
// results.
const AdaptiveColor& ink = NimbraTheme::ink;

class AdaptiveColorTest : public testing::TestWithParam<AdaptiveCase> {};

TEST_P(AdaptiveColorTest, StoredModeFixesTheValueOtherwiseTheDrawingAppearanceDecides) {
  test::FakeSettingsStore store;
  if (GetParam().stored) store.put(kKey, *GetParam().stored);
  const ThemeColor color = nimbraAdaptiveColor(&store, ink);
  EXPECT_EQ(color.isDynamic(), GetParam().dynamic);
  EXPECT_EQ(color.resolve(AppearanceName::aqua), GetParam().inAqua);
  EXPECT_EQ(color.resolve(AppearanceName::darkAqua), GetParam().inDarkAqua);
  EXPECT_EQ(color.resolve(std::nullopt), GetParam().inNone);
}

SettingValue text(const char* s) { return SettingValue(std::string(s)); }

// A lowercase mode or a number counts as no mode, just like nothing stored. A dynamic colour drawn
// with no appearance resolves to the light value.
INSTANTIATE_TEST_SUITE_P(
    StoredModes, AdaptiveColorTest,
    testing::Values(
        AdaptiveCase{"StoredDark", text("Dark"), false, ink.dark, ink.dark, ink.dark},
        AdaptiveCase{"StoredLight", text("Light"), false, ink.light, ink.light, ink.light},
        AdaptiveCase{"StoredAutomatic", text("Automatic"), true, ink.light, ink.dark, ink.light},
        AdaptiveCase{"NothingStored", std::nullopt, true, ink.light, ink.dark, ink.light},
        AdaptiveCase{"LowerCaseIsNoMode", text("dark"), true, ink.light, ink.dark, ink.light},
        AdaptiveCase{"WrongKind", SettingValue(1.0), true, ink.light, ink.dark, ink.light}),
    [](const auto& info) { return info.param.name; });

// The store is read again on every call, so putting Dark turns the next result fixed. A null store
// gives a dynamic colour.
TEST(NimbraThemeTest, ReadsTheStoreAfreshEachTime) {
  test::FakeSettingsStore store;
  EXPECT_TRUE(nimbraAdaptiveColor(&store, ink).isDynamic());
  store.put(kKey, text("Dark"));
  EXPECT_EQ(nimbraAdaptiveColor(&store, ink), ThemeColor::fixed(ink.dark));
  EXPECT_TRUE(nimbraAdaptiveColor(nullptr, ink).isDynamic());
}

}  // namespace
}  // namespace nimbra
