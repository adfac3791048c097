/*
 * Tests pure X11 helpers that need no server. Rectangles convert between X coordinates, which grow
 * downwards, and a screen space with y growing up from the primary monitor's bottom edge. Window
 * types and above or below states map to stacking layers. Latin-1 titles are widened to UTF-8, and
 * a 32-bit opacity value becomes a fraction.
 */
#include <gtest/gtest.h>

#include "platform/x11/ScreenSpace.h"
#include "platform/x11/WindowProperties.h"

namespace nimbra::x11 {
namespace {

struct SpaceCase {
  const char* name;
  Rect primary;  // X coordinates
  Rect x;        // a rectangle in X coordinates
  Rect screen;   // the same in screen space
  Point topLeft;
};

TEST(ScreenSpace, ConvertsBothWaysAgainstThePrimaryMonitor) {
  // Screen y is the primary's bottom minus the rectangle's bottom, and x is taken relative to the
  // primary's left. For "primary on the right", x = 0 - 1280 = -1280 and y = (0 + 1024) - (0 +
  // 800) = 224. The top-left point subtracts the primary's origin: (0 - 1280, 0 - 0).
  const SpaceCase cases[] = {
      {"primary itself", {0, 0, 1280, 800}, {0, 0, 1280, 800}, {0, 0, 1280, 800}, {0, 0}},
      {"window near the top",
       {0, 0, 1280, 800},
       {100, 50, 400, 300},
       {100, 450, 400, 300},
       {100, 50}},
      {"primary on the right",
       {1280, 0, 1280, 1024},
       {0, 0, 1280, 800},
       {-1280, 224, 1280, 800},
       {-1280, 0}},
      {"monitor below the primary",
       {0, 0, 1920, 1080},
       {0, 1080, 1920, 1080},
       {0, -1080, 1920, 1080},
       {0, 1080}},
      {"primary lower than the other",
       {0, 300, 1000, 700},
       {1000, 0, 800, 600},
       {1000, 400, 800, 600},
       {1000, -300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toScreenSpace(c.x, c.primary), c.screen);
    EXPECT_EQ(fromScreenSpace(c.screen, c.primary), c.x);
    EXPECT_EQ(toTopLeftSpace({c.x.x, c.x.y}, c.primary), c.topLeft);
  }
}

TEST(WindowProperties, LayerOfEveryKindAndState) {
  struct Case {
    const char* type;
    bool above, below;
    std::optional<int> layer;
  };
  // With both states set, below wins and gives -1. A desktop window gets no layer at all.
  const Case cases[] = {
      {"_NET_WM_WINDOW_TYPE_NORMAL", false, false, 0},
      {"_NET_WM_WINDOW_TYPE_DIALOG", false, false, 0},
      {"_NET_WM_WINDOW_TYPE_NORMAL", true, false, kFloatingLayer},
      {"_NET_WM_WINDOW_TYPE_NORMAL", false, true, -1},
      {"_NET_WM_WINDOW_TYPE_NORMAL", true, true, -1},
      {"_NET_WM_WINDOW_TYPE_UTILITY", false, false, kFloatingLayer},
      {"_NET_WM_WINDOW_TYPE_DOCK", false, true, kDockLayer},
      {"_NET_WM_WINDOW_TYPE_NOTIFICATION", false, false, kNotificationLayer},
      {"_NET_WM_WINDOW_TYPE_POPUP_MENU", false, false, kMenuLayer},
      {"_NET_WM_WINDOW_TYPE_TOOLTIP", true, false, kMenuLayer},
      {"_NET_WM_WINDOW_TYPE_DESKTOP", false, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const auto kind = windowKindNamed(c.type);
    ASSERT_TRUE(kind);
    EXPECT_EQ(windowLayer(*kind, c.above, c.below), c.layer);
  }
  // Unlisted type names and vendor type names yield no kind.
  EXPECT_FALSE(windowKindNamed("_NET_WM_WINDOW_TYPE_UNKNOWN"));
  EXPECT_FALSE(windowKindNamed("_KDE_NET_WM_WINDOW_TYPE_OVERRIDE"));
}

TEST(WindowProperties, Latin1TitlesBecomeUtf8) {
  EXPECT_EQ(latin1ToUtf8("plain"), "plain");
  // Each byte becomes the code point of the same value, so bytes 0x80 to 0xFF each widen to two
  // UTF-8 bytes.
  EXPECT_EQ(latin1ToUtf8("\xe9t\xe9"), "été");
  EXPECT_EQ(latin1ToUtf8("\xff\xa0\x80"), "\xc3\xbf\xc2\xa0\xc2\x80");
  // The length is passed explicitly, so the embedded NUL is part of the input and must be copied
  // through.
  EXPECT_EQ(latin1ToUtf8(std::string_view("a\0b", 3)), std::string("a\0b", 3));
  // The full 32-bit range maps onto 0 to 1.
  EXPECT_DOUBLE_EQ(opacityFraction(0xffffffffu), 1.0);
  EXPECT_DOUBLE_EQ(opacityFraction(0), 0.0);
}

}  // namespace
}  // namespace nimbra::x11
