/*
 * Table-driven checks of two window rules. isUsableWindow is expected to refuse a zero number, a
 * layer other than 0, a size under the 120 by 100 of the smallest accepted case, an infinite
 * width, a NaN height, and an alpha under 0.05 or NaN. NimbraWindowAnchor::choose takes candidates
 * front to back and, for the process it is given, returns its frontmost usable window. When the
 * safari flag is set it may instead keep the previous anchor or pick a much larger window behind
 * the front one.
 */
#include <gtest/gtest.h>

#include <limits>

#include "tracking/NimbraWindowAnchor.h"

namespace nimbra {
namespace {

constexpr ProcessID kApp = 300;
constexpr ProcessID kOther = 301;
// NaN makes every ordered comparison false, so these cases show a NaN alpha or height is refused
// rather than slipping past a lower-bound check.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds a candidate of the tested process on layer 0 with full alpha unless told otherwise; the
// argument order differs from the struct's field order (id, pid, layer, width, height, alpha).
NimbraWindowCandidate win(WindowNumber id, double w, double h, ProcessID pid = kApp,
                          double alpha = 1.0, std::int64_t layer = 0) {
  return NimbraWindowCandidate{id, pid, layer, w, h, alpha};
}

struct UsableCase {
  const char* name;
  NimbraWindowCandidate candidate;
  bool usable;
};

// gtest prints a parameter through this overload, so a failure names its case rather than dumping
// the struct.
void PrintTo(const UsableCase& c, std::ostream* os) { *os << c.name; }

class UsableWindowTest : public testing::TestWithParam<UsableCase> {};

TEST_P(UsableWindowTest, Limits) {
  EXPECT_EQ(GetParam().candidate.isUsableWindow(), GetParam().usable);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsableWindowTest,
    testing::Values(UsableCase{"Smallest", win(1, 120, 100), true},
                    UsableCase{"NarrowButTallEnough", win(1, 150, 400), true},
                    UsableCase{"ShortStrip", win(1, 200, 105), true},
                    UsableCase{"TooNarrow", win(1, 119.9, 400), false},
                    UsableCase{"TooShort", win(1, 1200, 80), false},
                    UsableCase{"Faint", win(1, 800, 600, kApp, 0.04), false},
                    UsableCase{"AlphaAtLimit", win(1, 800, 600, kApp, 0.05), true},
                    UsableCase{"NaNAlpha", win(1, 800, 600, kApp, kNaN), false},
                    UsableCase{"InfiniteWidth",
                               win(1, std::numeric_limits<double>::infinity(), 600), false},
                    UsableCase{"NaNHeight", win(1, 800, kNaN), false},
                    UsableCase{"NotLayerZero", win(1, 800, 600, kApp, 1.0, 25), false},
                    UsableCase{"NumberZero", win(0, 800, 600), false}),
    [](const auto& info) { return std::string(info.param.name); });

struct AnchorCase {
  const char* name;
  std::vector<NimbraWindowCandidate> windows;  // front to back
  // Anchor chosen the previous time; the cases show it is consulted only when safari is set.
  std::optional<WindowNumber> previous;
  bool safari;
  std::optional<WindowNumber> expected;
};

void PrintTo(const AnchorCase& c, std::ostream* os) { *os << c.name; }

class AnchorChoiceTest : public testing::TestWithParam<AnchorCase> {};

// Unusable windows are skipped before either rule, so a front strip 80 high leaves the 1200x800
// window as the front one.
TEST_P(AnchorChoiceTest, Chooses) {
  const auto& c = GetParam();
  // The process is kApp in every case, so windows of kOther never win, not even as the previous
  // anchor.
  EXPECT_EQ(NimbraWindowAnchor::choose(c.windows, kApp, c.previous, c.safari), c.expected);
}

// With safari set, a previous anchor that is still a usable window of the process stays while the
// front window's area is below 0.64 of its area and the front's height below 0.68 of its height;
// otherwise the front wins and no other rule runs. Without such an anchor, the largest window, the
// nearest to the front on ties, wins when its area is more than 2.2 times the front's and the
// front is shorter than 0.68 of its height. Example: front 1000x250 against previous 500x350 gives
// 250 000 > 112 000, so the front wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnchorChoiceTest,
    testing::Values(
        AnchorCase{"EmptyList", {}, std::nullopt, false, std::nullopt},
        AnchorCase{
            "OnlyOtherProcesses", {win(1, 800, 600, kOther)}, std::nullopt, false, std::nullopt},
        AnchorCase{"NothingUsable",
                   {win(1, 800, 600, kApp, 0.04), win(2, 100, 600)},
                   std::nullopt,
                   false,
                   std::nullopt},
        AnchorCase{"FrontmostUsableOfTheProcess",
                   {win(1, 800, 600, kOther), win(2, 800, 600, kApp, 0.01), win(3, 500, 400),
                    win(4, 1200, 900)},
                   std::nullopt,
                   false,
                   3},
        // 960 000 > 2.2 x 144 000 and 120 < 0.68 x 800.
        AnchorCase{"SafariShortStripYieldsToLargeWindow",
                   {win(1, 1200, 120), win(2, 1200, 800)},
                   std::nullopt,
                   true,
                   2},
        AnchorCase{"OtherAppsKeepTheShortFrontWindow",
                   {win(1, 1200, 120), win(2, 1200, 800)},
                   std::nullopt,
                   false,
                   1},
        AnchorCase{"SafariUnusableStripIsNoFrontWindow",
                   {win(1, 1200, 80), win(2, 1200, 800)},
                   std::nullopt,
                   true,
                   2},
        AnchorCase{"OthersUnusableStripIsNoFrontWindow",
                   {win(1, 1200, 80), win(2, 1200, 800)},
                   std::nullopt,
                   false,
                   2},
        // 2.2 x area is not enough when the front window is tall: 400 >= 0.68 x 580.
        AnchorCase{"SafariLargeButFrontNotShort",
                   {win(1, 400, 400), win(2, 2000, 580)},
                   std::nullopt,
                   true,
                   1},
        // Area exactly 2.2 x the front's does not exceed it.
        AnchorCase{"SafariAreaRatioIsStrict",
                   {win(1, 1000, 100), win(2, 1000, 220)},
                   std::nullopt,
                   true,
                   1},
        // 700 000 x 0.64 = 448 000 > 300 000 and 300 < 476.
        AnchorCase{"SafariPreviousAnchorStays", {win(1, 1000, 300), win(2, 1000, 700)}, 2, true, 2},
        // 448 000 < 500 000.
        AnchorCase{
            "SafariLargerFrontTakesOver", {win(1, 1000, 500), win(2, 1000, 700)}, 2, true, 1},
        AnchorCase{"PreviousIsTheFront", {win(1, 1000, 300), win(2, 1000, 700)}, 1, true, 1},
        AnchorCase{"OthersIgnorePrevious", {win(1, 1000, 300), win(2, 1000, 700)}, 2, false, 1},
        // A previous anchor that is found ends the choice: the larger window
        // behind (area 4.8 x the front's) is not considered.
        AnchorCase{"SafariFoundPreviousSkipsLargestRule",
                   {win(1, 1000, 250), win(2, 500, 350), win(3, 1200, 1000)},
                   2,
                   true,
                   1},
        AnchorCase{"SafariPreviousGoneFallsBackToLargestRule",
                   {win(1, 1200, 120), win(2, 1200, 800)},
                   77,
                   true,
                   2},
        AnchorCase{"SafariPreviousUnusableFallsBackToLargestRule",
                   {win(1, 1200, 120), win(5, 1200, 800, kApp, 0.01), win(2, 1200, 800)},
                   5,
                   true,
                   2},
        AnchorCase{"SafariPreviousOfAnotherProcessIgnored",
                   {win(1, 1000, 300), win(2, 1000, 700, kOther)},
                   2,
                   true,
                   1},
        // Equal greatest areas: the nearer the front is the largest.
        AnchorCase{"SafariEqualAreasNearestWins",
                   {win(1, 1200, 120), win(2, 1200, 800), win(3, 800, 1200)},
                   std::nullopt,
                   true,
                   2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nimbra
