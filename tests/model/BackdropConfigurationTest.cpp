/*
 * Tests BackdropConfiguration. It keeps its six fields exactly as given, and cacheKey() joins them
 * with ":" in a fixed order, writing enums as display words. The parameterized cases fix how each
 * strength is written: always with a fractional part or an exponent, with the shortest digits that
 * read back to the same double. NaN of either sign is written as "nan", so keys built from the two
 * NaNs are equal.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "model/BackdropConfiguration.h"

namespace nimbra {
namespace {

// All fields except the two strengths are fixed, so keys built here differ only in those parts.
BackdropConfiguration withStrengths(double tint, double frost) {
  return {BackdropMode::hybrid, "#B99F84", tint, frost, FrostTone::automatic, GlassDepth::frosted};
}

// The text between the second and third ":" of a key: the tint strength.
std::string tintPart(const std::string& key) {
  // For "Hybrid:#B99F84:0.35:0.5:…" the first ":" is at 6 and the second at 14, so a is 15 and the
  // slice up to the ":" at 19 is "0.35".
  const auto a = key.find(':', key.find(':') + 1) + 1;
  return key.substr(a, key.find(':', a) - a);
}

TEST(BackdropConfiguration, KeepsTheFieldsAsGiven) {
  const BackdropConfiguration config(BackdropMode::color, "#b99f84 ", 0.25, 0.75, FrostTone::dark,
                                     GlassDepth::dense);
  EXPECT_EQ(config.mode(), BackdropMode::color);
  EXPECT_EQ(config.tintHex(), "#b99f84 ");  // not normalised here
  EXPECT_EQ(config.tintOpacity(), 0.25);
  EXPECT_EQ(config.frostStrength(), 0.75);
  EXPECT_EQ(config.frostTone(), FrostTone::dark);
  EXPECT_EQ(config.glassDepth(), GlassDepth::dense);
}

TEST(BackdropConfiguration, CacheKeyJoinsTheFieldsInOrder) {
  EXPECT_EQ(withStrengths(0.35, 0.5).cacheKey(), "Hybrid:#B99F84:0.35:0.5:Automatic:Frosted");
  // An empty tint leaves "::" in the key, and whole numbers gain ".0".
  EXPECT_EQ(BackdropConfiguration(BackdropMode::frost, "", 1, 0, FrostTone::light, GlassDepth::soft)
                .cacheKey(),
            "Frosted::1.0:0.0:Light:Soft");
}

TEST(BackdropConfiguration, CacheKeyTellsHexLetterCaseApart) {
  const auto upper = BackdropConfiguration(BackdropMode::color, "#B99F84", 0.5, 0.5,
                                           FrostTone::automatic, GlassDepth::frosted);
  const auto lower = BackdropConfiguration(BackdropMode::color, "#b99f84", 0.5, 0.5,
                                           FrostTone::automatic, GlassDepth::frosted);
  // Hex text is not normalised, so case alone yields a different cache key.
  EXPECT_NE(upper.cacheKey(), lower.cacheKey());
}

struct NumberCase {
  const char* name;
  double value;
  const char* text;
};

// Makes gtest print each case by its name instead of its raw bytes.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class CacheKeyNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(CacheKeyNumber, IsWrittenDeterministicallyWithAFractionalPart) {
  const auto& c = GetParam();
  EXPECT_EQ(tintPart(withStrengths(c.value, 0).cacheKey()), c.text);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Forms, CacheKeyNumber,
    testing::Values(NumberCase{"one", 1.0, "1.0"}, NumberCase{"zero", 0.0, "0.0"},
                    NumberCase{"negativeZero", -0.0, "-0.0"}, NumberCase{"half", 0.5, "0.5"},
                    NumberCase{"shortestDecimal", 0.35, "0.35"},
                    NumberCase{"notRoundedToFewDigits", 0.1 + 0.2, "0.30000000000000004"},
                    NumberCase{"largeInteger", 12345.0, "12345.0"},
                    NumberCase{"negative", -2.0, "-2.0"}, NumberCase{"exponent", 1e22, "1e+22"},
                    NumberCase{"tinyExponent", 1e-7, "1e-07"}, NumberCase{"infinity", kInf, "inf"},
                    NumberCase{"negativeInfinity", -kInf, "-inf"}, NumberCase{"nan", kNaN, "nan"},
                    NumberCase{"negativeNaN", -kNaN, "nan"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BackdropConfiguration, CacheKeyNumbersReadBackToTheSameDouble) {
  for (double value :
       {0.35, 0.1 + 0.2, 1.0 / 3.0, 0.0123456789, 1e-300, 5e-324, 0.999999999999999}) {
    const std::string text = tintPart(withStrengths(value, 0).cacheKey());
    double parsed = 0;
    // from_chars must consume the whole text and yield the exact same double.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    EXPECT_EQ(error, std::errc{}) << text;
    EXPECT_EQ(end, text.data() + text.size()) << text;
    EXPECT_EQ(parsed, value) << text;
  }
}

TEST(BackdropConfiguration, CacheKeysOfDistinctStrengthsDiffer) {
  EXPECT_NE(withStrengths(0.35, 0.5).cacheKey(), withStrengths(0.5, 0.35).cacheKey());
  EXPECT_NE(withStrengths(0.35, 0.5).cacheKey(),
            withStrengths(std::nextafter(0.35, 1.0), 0.5).cacheKey());
  // A neighbouring double changes the key, but the two NaNs give the same key.
  EXPECT_EQ(withStrengths(kNaN, 0.5).cacheKey(), withStrengths(-kNaN, 0.5).cacheKey());
}

}  // namespace
}  // namespace nimbra
