/*
 * Tests the screen-choice rules on three fixed screens. The focus screen is the one the focused
 * window overlaps most. Each screen gets the backdrop unless its front window fills it for another
 * app, or unless the rules confine the backdrop to the focus screen.
 */
#include <gtest/gtest.h>

#include "overlay/ScreenChoice.h"

namespace nimbra {
namespace {

// Two screens side by side and a third above the first.
const Rect kLeft{0, 0, 1920, 1080};
const Rect kRight{1920, 0, 1280, 1024};
const Rect kAbove{0, 1080, 1920, 1080};
const std::vector<Rect> kScreens{kLeft, kRight, kAbove};
// Owner of the focused window. Windows of other owners, such as kVideo, can clear a screen by
// filling it.
constexpr ProcessID kFocusApp = 10;
constexpr ProcessID kVideo = 20;

// Overlap area picks the screen. A window that overlaps none, or an empty screen list, gives index
// 0.
TEST(ScreenChoiceTest, TheFocusScreenIsTheOneOverlappedMost) {
  EXPECT_EQ(focusScreenIndex(kScreens, Rect{100, 100, 800, 600}), 0u);
  // Of the 800 px width, 120 lie on the left screen and 680 on the right, so index 1 wins.
  EXPECT_EQ(focusScreenIndex(kScreens, Rect{1800, 100, 800, 600}), 1u) << "most of it on the right";
  // Of the 600 px height, 80 lie on the left screen and 520 on the one with y from 1080, so index
  // 2 wins.
  EXPECT_EQ(focusScreenIndex(kScreens, Rect{100, 1000, 800, 600}), 2u);
  EXPECT_EQ(focusScreenIndex(kScreens, Rect{-5000, 0, 100, 100}), 0u) << "on none: the first";
  EXPECT_EQ(focusScreenIndex({}, Rect{0, 0, 10, 10}), 0u);
}

struct ScreenCase {
  const char* name;
  Rect focus;
  // Windows in stacking order, the frontmost first; only the first window found on a screen
  // decides it.
  std::vector<PlacedWindow> frontToBack;
  ScreenRules rules;
  // One flag per entry of kScreens, in that order.
  std::vector<bool> expected;
};

class ScreenRulesTable : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenRulesTable, DecidesWhichScreensGetTheBackdrop) {
  const auto& c = GetParam();
  EXPECT_EQ(screensWithBackdrop(kScreens, c.focus, kFocusApp, c.frontToBack, c.rules), c.expected);
}

const Rect kDoc{100, 100, 800, 600};
const ScreenRules kDefaults{};
// Confines the backdrop to the focus screen.
const ScreenRules kFocusOnly{BackdropScreens::focusScreen, true};
// Same screen choice as kFocusOnly's first field, but with the second field false a screen-filling
// window of another app is dimmed like any other.
const ScreenRules kFullScreenDimmed{BackdropScreens::every, false};

// A window of another app counts as full screen when it covers a non-focus screen's whole frame,
// as kRight or the larger 1910..3210 x -10..1034. Height 1000 of 1024 does not count. An explicit
// false from the desktop keeps even a screen-sized window from counting. The focus app's own
// windows and windows on the focus screen never clear a screen.
INSTANTIATE_TEST_SUITE_P(
    Table, ScreenRulesTable,
    ::testing::Values(
        ScreenCase{"EveryScreenByDefault", kDoc, {{kDoc, kFocusApp}}, kDefaults, {true, true, true}},
        ScreenCase{"FullScreenVideoOnAnotherScreenStaysClear",
                   kDoc, {{kDoc, kFocusApp}, {kRight, kVideo}}, kDefaults, {true, false, true}},
        ScreenCase{"LargerThanTheScreenCountsAsFullScreen",
                   kDoc, {{Rect{1910, -10, 1300, 1044}, kVideo}}, kDefaults, {true, false, true}},
        ScreenCase{"ANearlyFullWindowIsNotFullScreen",
                   kDoc, {{Rect{1920, 0, 1280, 1000}, kVideo}}, kDefaults, {true, true, true}},
        ScreenCase{"OnlyTheFrontWindowCounts",
                   kDoc, {{Rect{2000, 100, 400, 300}, kVideo}, {kRight, kVideo}}, kDefaults,
                   {true, true, true}},
        ScreenCase{"TheDesktopsWordThatItIsFullScreenCounts",
                   kDoc, {{kRight, kVideo, true}}, kDefaults, {true, false, true}},
        ScreenCase{"ALoneTiledWindowTheDesktopSaysIsNotFullScreenIsDimmed",
                   kDoc, {{kRight, kVideo, false}}, kDefaults, {true, true, true}},
        ScreenCase{"TheFocusAppsOwnFullScreenWindowIsDimmedAsBefore",
                   kDoc, {{kRight, kFocusApp}}, kDefaults, {true, true, true}},
        ScreenCase{"FullScreenOnTheFocusScreenChangesNothing",
                   kDoc, {{kLeft, kVideo}}, kDefaults, {true, true, true}},
        ScreenCase{"SettingOffDimsFullScreenWindows",
                   kDoc, {{kRight, kVideo}}, kFullScreenDimmed, {true, true, true}},
        ScreenCase{"FocusScreenOnly", kDoc, {}, kFocusOnly, {true, false, false}},
        ScreenCase{"FocusScreenOnlyFollowsTheWindow", Rect{2000, 100, 800, 600}, {}, kFocusOnly,
                   {false, true, false}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nimbra
