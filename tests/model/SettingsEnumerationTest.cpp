/*
 * Checks the settings enums that satisfy SettingsEnumeration. allCases<T>() lists the cases in
 * declaration order, rawValue() gives each case its stored text, fromRaw<T>() parses that text
 * back, and id() equals it. Parsing is exact: case changes, surrounding blanks, prefixes, longer
 * words and a trailing NUL all fail, and the same text "Frosted" maps to different cases in
 * different types. The last two tests cover the per-case subtitle and symbol of NimbraPreset and
 * which layers each BackdropMode uses.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "model/BackdropMode.h"
#include "model/FrostTone.h"
#include "model/GlassDepth.h"
#include "model/NimbraPreset.h"
#include "model/WindowTrackingMode.h"

namespace nimbra {
namespace {

// The raw texts of allCases<T>(), in the order pickers list them.
template <SettingsEnumeration T>
std::vector<std::string_view> rawTexts() {
  std::vector<std::string_view> texts;
  for (T value : allCases<T>()) texts.push_back(rawValue(value));
  return texts;
}

template <SettingsEnumeration T>
void expectRoundTripsAndIds() {
  // For every case, parsing its raw text must return that same case and id() must equal the text,
  // so raw texts must be unique within a type.
  for (T value : allCases<T>()) {
    SCOPED_TRACE(std::string(rawValue(value)));
    EXPECT_EQ(fromRaw<T>(rawValue(value)), value);
    EXPECT_EQ(id(value), rawValue(value));
  }
}

using Texts = std::vector<std::string_view>;

// Pickers show cases in this order, so reordering enum cases changes what the UI lists and fails
// here.
TEST(SettingsEnumeration, ListsCasesInDeclarationOrderWithTheirRawTexts) {
  EXPECT_EQ(rawTexts<NimbraPreset>(), (Texts{"Calm", "Deep", "Studio"}));
  EXPECT_EQ(rawTexts<BackdropMode>(), (Texts{"Color", "Frosted", "Hybrid"}));
  EXPECT_EQ(rawTexts<FrostTone>(), (Texts{"Automatic", "Light", "Dark"}));
  EXPECT_EQ(rawTexts<GlassDepth>(), (Texts{"Soft", "Frosted", "Dense"}));
  EXPECT_EQ(rawTexts<WindowTrackingMode>(), (Texts{"Locked", "Smooth"}));

  EXPECT_EQ(allCases<BackdropMode>()[0], BackdropMode::color);
  EXPECT_EQ(allCases<WindowTrackingMode>()[1], WindowTrackingMode::smooth);
}

TEST(SettingsEnumeration, EveryCaseParsesFromItsRawTextAndIsIdentifiedByIt) {
  expectRoundTripsAndIds<NimbraPreset>();
  expectRoundTripsAndIds<BackdropMode>();
  expectRoundTripsAndIds<FrostTone>();
  expectRoundTripsAndIds<GlassDepth>();
  expectRoundTripsAndIds<WindowTrackingMode>();
}

// fromRaw compares whole strings. "Calm\0" has length 5 and is refused, where a C-string
// comparison would stop at the NUL and accept it. Lower-case case names such as "frost" or
// "automatic" are refused too; only the raw texts parse.
TEST(SettingsEnumeration, ParsingAcceptsOnlyTheExactRawText) {
  for (std::string_view text : {"calm", "CALM", " Calm", "Calm ", "Calm\n", "", "Cal", "Calmer"}) {
    SCOPED_TRACE(std::string(text));
    EXPECT_EQ(fromRaw<NimbraPreset>(text), std::nullopt);
  }
  EXPECT_EQ(fromRaw<NimbraPreset>(std::string_view("Calm\0", 5)), std::nullopt);
  EXPECT_EQ(fromRaw<NimbraPreset>("Calm"), NimbraPreset::calm);
  EXPECT_EQ(fromRaw<BackdropMode>("frost"), std::nullopt);  // the case name is not the raw text
  EXPECT_EQ(fromRaw<BackdropMode>("Color"), BackdropMode::color);
  EXPECT_EQ(fromRaw<FrostTone>("automatic"), std::nullopt);
}

// Each type parses only its own raw texts. BackdropMode::frost and GlassDepth::frosted both store
// "Frosted", and FrostTone has no case with that text.
TEST(SettingsEnumeration, FrostedParsesInEachTypeOnItsOwn) {
  EXPECT_EQ(fromRaw<BackdropMode>("Frosted"), BackdropMode::frost);
  EXPECT_EQ(fromRaw<GlassDepth>("Frosted"), GlassDepth::frosted);
  EXPECT_EQ(fromRaw<FrostTone>("Frosted"), std::nullopt);
}

TEST(NimbraPreset, SubtitlesAndSymbols) {
  struct Row {
    NimbraPreset preset;
    std::string_view subtitle;
    std::string_view symbol;
  };
  for (const Row& row :
       {Row{NimbraPreset::calm, "A soft background", "cloud.fog"},
        Row{NimbraPreset::deep, "Maximum clarity", "moon.stars"},
        Row{NimbraPreset::studio, "Room for your workflow", "square.stack.3d.up"}}) {
    SCOPED_TRACE(std::string(rawValue(row.preset)));
    EXPECT_EQ(subtitle(row.preset), row.subtitle);
    EXPECT_EQ(symbol(row.preset), row.symbol);
  }
}

// Color uses only the tint layer, frost uses only the frost layer, and hybrid uses both.
TEST(BackdropMode, TintAndFrostLayersPerMode) {
  EXPECT_TRUE(usesTint(BackdropMode::color));
  EXPECT_FALSE(usesFrost(BackdropMode::color));
  EXPECT_FALSE(usesTint(BackdropMode::frost));
  EXPECT_TRUE(usesFrost(BackdropMode::frost));
  EXPECT_TRUE(usesTint(BackdropMode::hybrid));
  EXPECT_TRUE(usesFrost(BackdropMode::hybrid));
}

}  // namespace
}  // namespace nimbra
