/*
 * Checks the NimbraColor helpers that turn typed hex text into a canonical "#RRGGBB" string, a
 * dark-or-light verdict and an RgbColor, and that turn an RgbColor back into hex. The
 * parameterised table runs normalized() over spellings it accepts (any case, optional hash,
 * surrounding Unicode white space) and spellings it refuses (wrong length, stray characters
 * inside, invisible characters, broken UTF-8 bytes). The remaining tests pin the preset list,
 * where isDark draws its line, the fallback to the default Sand tint for unusable text, and how
 * hex() rounds and clamps. The last test sends every preset through RgbColor and back.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>

#include "model/NimbraColor.h"

namespace nimbra {
namespace {

using namespace std::string_view_literals;

// One row of the normalized() table: a readable name that becomes the test id, the raw input, and
// the canonical text, or nullopt when the input must be refused.
struct NormalizeCase {
  const char* name;
  std::string_view text;
  std::optional<std::string> expected;
};

// Lets GoogleTest name a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const NormalizeCase& c, std::ostream* os) { *os << c.name; }

class Normalized : public testing::TestWithParam<NormalizeCase> {};

TEST_P(Normalized, GivesTheCanonicalFormOrNothing) {
  // Two optionals compare equal only when both are empty or both hold equal strings, so a nullopt
  // row fails if normalized() returns any text at all.
  EXPECT_EQ(NimbraColor::normalized(GetParam().text), GetParam().expected);
}

// The expected result for every row that should come out as Sand: upper case with a leading hash.
const std::optional<std::string> kSand = "#B99F84";

// The name generator turns each row name into a test name, so names must be unique and made only
// of letters, digits or underscores. The NUL rows use the sv literal, because a plain const char*
// would end at the NUL and the row would test a shorter string.
INSTANTIATE_TEST_SUITE_P(
    Texts, Normalized,
    testing::Values(NormalizeCase{"canonical", "#B99F84", kSand},
                    NormalizeCase{"lowerCaseWithBlanksAndLineBreak", "  #b99f84\n", kSand},
                    NormalizeCase{"withoutHash", "b99f84", kSand},
                    NormalizeCase{"mixedCase", "#b99F84", kSand},
                    NormalizeCase{"allDigitsKept", "#0a1B2c", std::string("#0A1B2C")},
                    NormalizeCase{"tabsAndCarriageReturns", "\t\r\n#B99F84\r\n\t", kSand},
                    NormalizeCase{"verticalTabAndFormFeed", "\v\f#B99F84\v\f", kSand},
                    NormalizeCase{"nextLine", "\u0085#B99F84\u0085", kSand},
                    NormalizeCase{"noBreakSpace", "\u00A0#B99F84\u00A0", kSand},
                    NormalizeCase{"emSpace", "\u2003b99f84\u2003", kSand},
                    NormalizeCase{"ideographicSpace", "\u3000#B99F84\u3000", kSand},
                    NormalizeCase{"lineAndParagraphSeparators", "\u2028#B99F84\u2029", kSand},
                    NormalizeCase{"fiveDigits", "#B99F8", std::nullopt},
                    NormalizeCase{"sevenDigits", "#B99F841", std::nullopt},
                    NormalizeCase{"nonHexLetter", "#B99G84", std::nullopt},
                    NormalizeCase{"empty", "", std::nullopt},
                    NormalizeCase{"onlyWhiteSpace", " \n\u3000", std::nullopt},
                    NormalizeCase{"onlyHash", "#", std::nullopt},
                    NormalizeCase{"doubledHash", "##B99F84", std::nullopt},
                    NormalizeCase{"doubledHashFiveDigits", "##B99F8", std::nullopt},
                    NormalizeCase{"hashAfterDigits", "B99F84#", std::nullopt},
                    NormalizeCase{"blankInside", "#B99 F84", std::nullopt},
                    NormalizeCase{"blankAfterHash", "# B99F84", std::nullopt},
                    NormalizeCase{"hexPrefix", "0xB99F84", std::nullopt},
                    NormalizeCase{"signed", "+B99F84", std::nullopt},
                    NormalizeCase{"fullWidthDigits", "\uFF22\uFF19\uFF19\uFF26\uFF18\uFF14",
                                  std::nullopt},
                    NormalizeCase{"zeroWidthSpaceIsNotWhiteSpace", "\u200B#B99F84", std::nullopt},
                    NormalizeCase{"byteOrderMarkIsNotWhiteSpace", "\uFEFF#B99F84", std::nullopt},
                    NormalizeCase{"combiningMarkOnADigit", "#B99F8\u03014", std::nullopt},
                    NormalizeCase{"combiningMarkAtTheEnd", "#B99F84\u0301", std::nullopt},
                    NormalizeCase{"combiningMarkOnTrailingSpace", "#B99F84 \u0301", std::nullopt},
                    NormalizeCase{"embeddedNul", "#B99F8\0"sv, std::nullopt},
                    NormalizeCase{"trailingNul", "#B99F84\0"sv, std::nullopt},
                    NormalizeCase{"invalidByteInside",
                                  "#B99\xFF"
                                  "84",
                                  std::nullopt},
                    NormalizeCase{"invalidByteAfter", "#B99F84\xFF", std::nullopt},
                    NormalizeCase{"loneContinuationByte", "\x80#B99F84", std::nullopt},
                    NormalizeCase{"truncatedSequenceAtTheEnd", "#B99F84\xE3\x80", std::nullopt},
                    NormalizeCase{"overlongSpace", "\xC0\xA0#B99F84", std::nullopt},
                    NormalizeCase{"encodedSurrogate", "\xED\xA0\x80#B99F84", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The list is expected to hold exactly 24 presets, from Sand, which equals defaultHex, to Onyx.
// Each hex must already be canonical, so normalized() returns it unchanged, and id() must be that
// hex. The set then proves the ids unique: 24 go in and 24 must remain.
TEST(NimbraColor, PresetsAreCanonicalDistinctAndStartWithTheDefault) {
  EXPECT_EQ(NimbraColor::defaultHex, "#B99F84");
  ASSERT_EQ(NimbraColor::presets.size(), 24u);
  EXPECT_EQ(NimbraColor::presets.front().name, "Sand");
  EXPECT_EQ(NimbraColor::presets.front().hex, NimbraColor::defaultHex);
  EXPECT_EQ(NimbraColor::presets.back().name, "Onyx");
  std::set<std::string_view> ids;
  for (const auto& preset : NimbraColor::presets) {
    SCOPED_TRACE(std::string(preset.name));
    EXPECT_EQ(NimbraColor::normalized(preset.hex), std::string(preset.hex));
    EXPECT_EQ(preset.id(), preset.hex);
    ids.insert(preset.id());
  }
  EXPECT_EQ(ids.size(), NimbraColor::presets.size());
}

// Terracotta at L ≈ 0.526 counts as dark and Ash at L ≈ 0.539 does not, so the cutoff lies between
// them. Text is normalised first, so " 212020\n" is dark like Onyx. Anything normalized() refuses,
// including empty text and invalid UTF-8, is reported as not dark.
TEST(NimbraColor, IsDarkByLuminanceAroundTheThreshold) {
  struct Row {
    std::string_view hex;
    bool dark;
  };
  for (const Row& row :
       {Row{"#212020", true},   // Onyx, L ~ 0.126
        Row{"#F1E6D6", false},  // Ivory, L ~ 0.907
        Row{"#B97A6A", true},   // Terracotta, L ~ 0.526
        Row{"#8E8981", false},  // Ash, L ~ 0.539
        Row{"#000000", true}, Row{"#FFFFFF", false}, Row{" 212020\n", true},  // normalised first
        Row{"#21202", false},  // not a colour: not dark
        Row{"", false}, Row{"\xFF\xFE", false}}) {
    SCOPED_TRACE(std::string(row.hex));
    EXPECT_EQ(NimbraColor::isDark(row.hex), row.dark);
  }
}

// Comparing whole sets reports a missing dark preset and an extra one by name, not just a wrong
// count.
TEST(NimbraColor, ExactlySevenPresetsAreDark) {
  std::set<std::string_view> dark;
  for (const auto& preset : NimbraColor::presets) {
    if (NimbraColor::isDark(preset.hex)) dark.insert(preset.name);
  }
  EXPECT_EQ(dark, (std::set<std::string_view>{"Cocoa", "Moss", "Forest", "Deep Blue", "Terracotta",
                                              "Graphite", "Onyx"}));
}

// nimbraColor() divides each byte by 255 and sets alpha to 1; Sand's red, for example, is 0xB9 /
// 255 ≈ 0.725. It returns Sand whenever normalized() refuses the text. The last check shows
// normalisation comes first: " ff0080 " becomes #FF0080, which gives 1, 0 and 0x80 = 128 →
// 128/255.
TEST(NimbraColor, ColorOfHexTextFallsBackToTheDefaultTint) {
  const RgbColor sand{0xB9 / 255.0, 0x9F / 255.0, 0x84 / 255.0, 1};
  EXPECT_EQ(NimbraColor::nimbraColor("#B99F84"), sand);
  EXPECT_EQ(NimbraColor::nimbraColor("not a colour"), sand);
  EXPECT_EQ(NimbraColor::nimbraColor(""), sand);
  EXPECT_EQ(NimbraColor::nimbraColor("#B99\xFF"
                                     "84"),
            sand);
  EXPECT_EQ(NimbraColor::nimbraColor(" ff0080 "), (RgbColor{1, 0, 128 / 255.0, 1}));
}

// hex() scales each component by 255, rounds halves away from zero and clamps to 0…255. For
// example 127.5 → 0x80, 126.5 → 127 = 0x7F, 0.5 → 1 and 0.49 → 0. Values above 1 give FF and
// values below 0 give 00. NaN and −∞ give 00, +∞ gives FF, and alpha is ignored.
TEST(NimbraColor, HexOfColorRoundsHalfAwayFromZeroAndLimitsComponents) {
  struct Row {
    RgbColor color;
    std::string_view hex;
  };
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  for (const Row& row : {Row{{1.0, 0.5, 0.0, 1}, "#FF8000"},  // 127.5 rounds up to 128
                         Row{{1.2, -0.1, 0.0, 1}, "#FF0000"},
                         Row{{126.5 / 255, 0.5 / 255, 0.49 / 255, 1}, "#7F0100"},
                         Row{{nan, inf, -inf, 1}, "#00FF00"},
                         Row{{0.2, 0.4, 0.6, 0.0}, "#336699"}}) {  // alpha plays no part
    SCOPED_TRACE(std::string(row.hex));
    EXPECT_EQ(NimbraColor::hex(row.color), row.hex);
  }
}

// An empty optional has no RGB form, so hex() returns the default text; a colour that is present
// is printed as usual.
TEST(NimbraColor, HexOfAColorWithoutRgbFormIsTheDefault) {
  EXPECT_EQ(NimbraColor::hex(std::optional<RgbColor>{}), "#B99F84");
  EXPECT_EQ(NimbraColor::hex(std::optional<RgbColor>{RgbColor{0, 0, 0, 1}}), "#000000");
}

// Since hex() rounds, byte / 255 × 255 comes back to the same byte, so each preset's text must
// survive nimbraColor() followed by hex() exactly; the streamed message names the preset that
// fails.
TEST(NimbraColor, EveryPresetSurvivesTheRoundTripThroughItsColor) {
  for (const auto& preset : NimbraColor::presets) {
    EXPECT_EQ(NimbraColor::hex(NimbraColor::nimbraColor(preset.hex)), preset.hex) << preset.name;
  }
}

}  // namespace
}  // namespace nimbra
