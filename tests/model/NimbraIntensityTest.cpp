/*
 * Checks the three NimbraIntensity strength curves over a table of inputs. clamped() limits a
 * strength to 0…1, and fogOpacity() and blurOpacity() map it to layer opacities. Non-finite input
 * of either sign, including +∞, comes out as 0, while a huge finite input clamps to 1. A separate
 * test finds where the blur curve reaches full opacity.
 */
#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

#include "model/NimbraIntensity.h"

namespace nimbra {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One input with the values expected from clamped, fogOpacity and blurOpacity.
struct CurveCase {
  const char* name;
  double x;
  double clamped;
  double fog;
  double blur;
};

void PrintTo(const CurveCase& c, std::ostream* os) { *os << c.name; }

class StrengthCurves : public testing::TestWithParam<CurveCase> {};

// EXPECT_DOUBLE_EQ tolerates a few units in the last place, which decimal expectations such as
// 0.57475 need because a double cannot hold them exactly.
TEST_P(StrengthCurves, MapAnyInputIntoTheUnitRange) {
  const auto& c = GetParam();
  EXPECT_DOUBLE_EQ(NimbraIntensity::clamped(c.x), c.clamped);
  EXPECT_DOUBLE_EQ(NimbraIntensity::fogOpacity(c.x), c.fog);
  EXPECT_DOUBLE_EQ(NimbraIntensity::blurOpacity(c.x), c.blur);
}

// The fog values fit 3x² − 2x³ of the clamped input: 0.25 → 0.1875 − 0.03125 = 0.15625, and 0.6 →
// 1.08 − 0.432 = 0.648. The blur values fit 1.8x capped at 1: 0.25 → 0.45, 0.55 → 0.99, and 0.6 →
// 1.08 → 1.
INSTANTIATE_TEST_SUITE_P(Inputs, StrengthCurves,
                         testing::Values(CurveCase{"zero", 0, 0, 0, 0},                    //
                                         CurveCase{"quarter", 0.25, 0.25, 0.15625, 0.45},  //
                                         CurveCase{"half", 0.5, 0.5, 0.5, 0.9},            //
                                         CurveCase{"justBelowFullGlass", 0.55, 0.55, 0.57475, 0.99},
                                         CurveCase{"fullGlass", 0.6, 0.6, 0.648, 1},     //
                                         CurveCase{"one", 1, 1, 1, 1},                   //
                                         CurveCase{"aboveOne", 1.7, 1, 1, 1},            //
                                         CurveCase{"belowZero", -0.2, 0, 0, 0},          //
                                         CurveCase{"minusOne", -1, 0, 0, 0},             //
                                         CurveCase{"nan", kNaN, 0, 0, 0},                //
                                         CurveCase{"infinity", kInf, 0, 0, 0},           //
                                         CurveCase{"negativeInfinity", -kInf, 0, 0, 0},  //
                                         CurveCase{"huge", 1e308, 1, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A 1.8x curve reaches 1 at 1/1.8 ≈ 0.5556. So 0.555 × 1.8 = 0.999 stays below 1, while 0.5556 ×
// 1.8 ≈ 1.00008 must come out as exactly 1.
TEST(StrengthCurves, GlassIsFullyOpaqueFromOneOverOnePointEight) {
  EXPECT_LT(NimbraIntensity::blurOpacity(0.555), 1);
  EXPECT_EQ(NimbraIntensity::blurOpacity(0.5556), 1);
}

}  // namespace
}  // namespace nimbra
