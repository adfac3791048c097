/*
 * Tests the pure language functions. effectiveLanguageCode picks the code in use from a selection
 * and the system's preferred list. The tests also cover exact parsing and round trips of codes,
 * text direction checked against ICU, and native names for codes.
 */
#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <ostream>
#include <string>
#include <vector>

#include "preferences/NimbraLanguage.h"

namespace nimbra {
namespace {

// preferred is the system list handed in, and expected is the code automatic should yield from it.
struct EffectiveCase {
  const char* name;
  std::vector<std::string> preferred;
  const char* expected;
};
// Makes gtest print the case name for a failing case.
void PrintTo(const EffectiveCase& c, std::ostream* os) { *os << c.name; }

class EffectiveCodeTest : public testing::TestWithParam<EffectiveCase> {};

TEST_P(EffectiveCodeTest, AutomaticFollowsFirstSupportedEntry) {
  EXPECT_EQ(effectiveLanguageCode(NimbraLanguage::automatic, GetParam().preferred),
            GetParam().expected);
}

// Regions and scripts are dropped, underscores and upper case are accepted, and every Chinese
// entry maps to "zh-Hans". An entry matches a code only exactly or when a separator follows the
// code, so "eng" and "english" are skipped. Empty entries are skipped, the first entry that
// matches wins, and an empty or unmatched list gives "en".
INSTANTIATE_TEST_SUITE_P(
    PreferredLists, EffectiveCodeTest,
    testing::Values(EffectiveCase{"RegionDropped", {"pt-BR", "en-US"}, "pt"},
                    EffectiveCase{"TraditionalChineseIsSimplified", {"zh-Hant-TW"}, "zh-Hans"},
                    EffectiveCase{"UnderscoreChinese", {"zh_CN"}, "zh-Hans"},
                    EffectiveCase{"UnderscoreNormalised", {"en_GB"}, "en"},
                    EffectiveCase{"NumericRegion", {"es-419"}, "es"},
                    EffectiveCase{"FirstMatchingEntryWins", {"de-DE", "da-DK"}, "da"},
                    EffectiveCase{"UnsupportedOnly", {"de-DE"}, "en"},
                    EffectiveCase{"EmptyList", {}, "en"},
                    EffectiveCase{"WordIsNotPrefix", {"english", "fr"}, "fr"},
                    EffectiveCase{"PrefixNeedsDash", {"eng", "fr"}, "fr"},
                    EffectiveCase{"UpperCaseEntry", {"AR_SA"}, "ar"},
                    EffectiveCase{"ScriptSubtag", {"hi-Latn-IN"}, "hi"},
                    EffectiveCase{"ExactCode", {"ur"}, "ur"},
                    EffectiveCase{"EmptyEntrySkipped", {"", "id-ID"}, "id"},
                    EffectiveCase{"ChineseBeforeOthers", {"de", "zh", "fr"}, "zh-Hans"}),
    [](const auto& info) { return info.param.name; });

// A fixed selection returns its own code whatever the list holds, even an empty one.
TEST(NimbraLanguageTest, FixedSelectionIgnoresSystemList) {
  EXPECT_EQ(effectiveLanguageCode(NimbraLanguage::danish, {"pt-BR"}), "da");
  EXPECT_EQ(effectiveLanguageCode(NimbraLanguage::chinese, {}), "zh-Hans");
  EXPECT_EQ(effectiveLanguageCode(NimbraLanguage::english, {"fr"}), "en");
}

// Every language's code, automatic's included, parses back to it. Near misses are rejected: wrong
// case, a region, bare "zh", a leading space, empty and "Auto".
TEST(NimbraLanguageTest, CodesParseExactlyAndRoundTrip) {
  for (auto language : kAllLanguages) {
    EXPECT_EQ(parseLanguageCode(languageCode(language)), language) << languageCode(language);
  }
  for (const char* notACode : {"EN", "en-GB", "zh-hans", "zh", " en", "", "xx", "Auto"}) {
    EXPECT_EQ(parseLanguageCode(notACode), std::nullopt) << notACode;
  }
}

// The direction rule is ours ("ar" and "ur" only), but it must agree with
// what ICU knows about every language we ship, or layouts would disagree with
// the locale handed to the text engine.
TEST(NimbraLanguageTest, RightToLeftExactlyForArabicAndUrduAndAgreesWithIcu) {
  // Automatic is skipped because it has no language tag of its own. Every other code must give a
  // valid ICU locale whose direction matches ours.
  for (auto language : kAllLanguages) {
    if (language == NimbraLanguage::automatic) continue;
    const std::string code(languageCode(language));
    const bool ours = directionForCode(code) == TextDirection::rightToLeft;
    EXPECT_EQ(ours, code == "ar" || code == "ur") << code;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(code, status);
    ASSERT_TRUE(U_SUCCESS(status)) << code;
    EXPECT_EQ(ours, static_cast<bool>(locale.isRightToLeft())) << code;
  }
  EXPECT_EQ(directionForCode("ar-SA"), TextDirection::leftToRight);  // codes, not entries
}

// A code with no shipped language, such as "de", gets English's native name.
TEST(NimbraLanguageTest, NativeNameForEffectiveCode) {
  EXPECT_EQ(nativeNameForCode("fr"), "Français");
  EXPECT_EQ(nativeNameForCode("zh-Hans"), "简体中文");
  EXPECT_EQ(nativeNameForCode("de"), "English");
}

}  // namespace
}  // namespace nimbra
