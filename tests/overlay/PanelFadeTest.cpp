/*
 * Checks that both overlay coordinators fade their panels alike. A show fades in over 200 ms with
 * an ease-out, a hide fades out and then orders out, and a fade reversed mid-way continues from
 * its current opacity. Fading is skipped when animations are off or the desktop cannot fade, and a
 * screen mask fades single screens alone. Each case runs once per coordinator through a Driver,
 * whose lambdas map show, hide and animate onto that coordinator's own calls. Time moves only when
 * a test calls loop.advance on the simulated main loop, so opacities at given instants are exact.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "overlay/CompatibilityOverlayCoordinator.h"
#include "overlay/OverlayCoordinator.h"
#include "overlay/PanelFade.h"
#include "backends/sim/SimDesktop.h"
#include "backends/sim/SimMainLoop.h"

namespace nimbra {
namespace {

using std::chrono::milliseconds;

// One fixed backdrop configuration used on every show. The assertions look only at opacity and
// visibility.
BackdropConfiguration style() {
  return BackdropConfiguration(BackdropMode::hybrid, "#B99F84", 0.35, 0.5, FrostTone::automatic,
                               GlassDepth::frosted);
}

// Pins the curve at known points. It reaches 0.875 at t = 0.5, so halfway through a 200 ms fade
// the panel is seven eighths opaque. Inputs below 0 or NaN give 0, and inputs above 1 give 1.
TEST(EaseOutTest, StartsFastEndsGentlyAndStaysInRange) {
  EXPECT_EQ(easeOut(0.0), 0.0);
  EXPECT_EQ(easeOut(1.0), 1.0);
  EXPECT_DOUBLE_EQ(easeOut(0.5), 0.875);
  EXPECT_GT(easeOut(0.25), 0.25) << "ease-out is ahead of linear";
  EXPECT_EQ(easeOut(-1.0), 0.0);
  EXPECT_EQ(easeOut(2.0), 1.0);
  EXPECT_EQ(easeOut(std::numeric_limits<double>::quiet_NaN()), 0.0);
}

// Both coordinators fade alike; each case drives one of them.
struct Driver {
  // Used as the instantiation's test-name suffix.
  const char* name;
  // Shows the backdrop; the window number is the stationary coordinator's anchor, and the
  // compatibility driver ignores it.
  std::function<void(OverlayCoordinator&, CompatibilityOverlayCoordinator&, WindowNumber)> show;
  std::function<void(OverlayCoordinator&, CompatibilityOverlayCoordinator&)> hide;
  // Switches the coordinator's animations on or off.
  std::function<void(OverlayCoordinator&, CompatibilityOverlayCoordinator&, bool)> animate;
};

// Gives both coordinators the same per-screen mask, so whichever one the driver uses sees it. The
// copy goes to the first and the original is moved into the second.
void setMask(OverlayCoordinator& s, CompatibilityOverlayCoordinator& c, std::vector<bool> mask) {
  s.setScreenMask(mask);
  c.setScreenMask(std::move(mask));
}

// The document window's frame. It is the anchor window's frame and the rectangle the compatibility
// driver passes to update.
const Rect kDoc{100, 100, 800, 600};

class PanelFadeTest : public ::testing::TestWithParam<Driver> {
 protected:
  // Turns on opacity fading so shows and hides animate by default. The pending loop work is run so
  // the change is delivered before the test starts.
  PanelFadeTest() {
    PanelCapabilities fading;
    fading.fadesOpacity = true;
    desktop.setCapabilities(fading);
    loop.runPending();
  }
  // The opacity every live panel was last given; -1 when they differ.
  double opacity() const {
    // Returns -1 when there are no panels or they disagree, so a check against a real opacity
    // fails in both cases.
    const auto panels = desktop.livePanels();
    if (panels.empty()) return -1;
    for (const auto& p : panels) {
      if (p.opacity != panels.front().opacity) return -1;
    }
    return panels.front().opacity;
  }
  // True only if at least one live panel exists and every one is shown.
  bool visible() const {
    for (const auto& p : desktop.livePanels()) {
      if (!p.visible) return false;
    }
    return !desktop.livePanels().empty();
  }
  void show() { GetParam().show(stationary, compatibility, doc); }
  // The second screen's panel: its last opacity and whether it is shown.
  double secondOpacity() const { return desktop.livePanels().at(1).opacity; }
  bool secondVisible() const { return desktop.livePanels().at(1).visible; }
  // A 1920x1080 screen with a 1280x1024 one to its right; index 1 is the right-hand screen.
  void twoScreens() {
    desktop.setScreens({{Rect{0, 0, 1920, 1080}, {}}, {Rect{1920, 0, 1280, 1024}, {}}}, false);
  }
  void hide() { GetParam().hide(stationary, compatibility); }

  // Declared before desktop, and desktop before both coordinators, because members are built in
  // this order and each later one takes the earlier ones.
  sim::SimMainLoop loop;
  sim::SimDesktop desktop{loop};
  ProcessID editor = desktop.addApp("com.example.editor", "Editor");
  WindowNumber doc = desktop.addWindow(editor, "Doc", kDoc);
  // The simulated desktop fills three of the coordinator's interfaces at once.
  OverlayCoordinator stationary{desktop, desktop, desktop, loop, [] { return StyleContext{}; }, [] {}};
  CompatibilityOverlayCoordinator compatibility{desktop, desktop, desktop, loop,
                                                [] { return StyleContext{}; }};
};

// At 0 ms the panels are ordered in but clear. At 100 ms they read easeOut(0.5) = 0.875, and at
// 200 ms they are whole. Ten or more opacity writes over 200 ms means at least 50 a second. The
// write count staying the same later shows the fade's timer stopped.
TEST_P(PanelFadeTest, FadesInOver200MillisecondsWithAnEaseOut) {
  desktop.setScreens({{Rect{0, 0, 1920, 1080}, {}}, {Rect{1920, 0, 1280, 1024}, {}}}, false);
  show();
  EXPECT_TRUE(visible());
  EXPECT_EQ(opacity(), 0.0) << "shown clear at 0 ms";
  loop.advance(milliseconds(100));
  EXPECT_DOUBLE_EQ(opacity(), 0.875) << "ease-out: seven eighths at half time";
  loop.advance(milliseconds(100));
  EXPECT_EQ(opacity(), 1.0);
  const int frames = desktop.livePanels().front().opacityCount;
  EXPECT_GE(frames, 10) << "at least 50 frames a second";
  loop.advance(milliseconds(500));
  EXPECT_EQ(desktop.livePanels().front().opacityCount, frames) << "nothing runs after the fade";
}

// Fully in after 300 ms. The hide then runs 1 - easeOut(t): at 100 ms 1 - 0.875 = 0.125, still
// visible; at 200 ms 0 and ordered out.
TEST_P(PanelFadeTest, FadesOutThenOrdersOut) {
  show();
  loop.advance(milliseconds(300));
  hide();
  hide();  // repeated hides, as every pass sends, do not restart the fade
  EXPECT_TRUE(visible());
  loop.advance(milliseconds(100));
  EXPECT_DOUBLE_EQ(opacity(), 0.125);
  EXPECT_TRUE(visible());
  loop.advance(milliseconds(100));
  EXPECT_EQ(opacity(), 0.0);
  EXPECT_FALSE(visible());
}

// Hiding at 0.875 starts the fade-out from 0.875, not from 1. Its length scales with the distance
// left, 0.875 x 200 = 175 ms, so at 87.5 ms the opacity is 0.875 x (1 - 0.875) = 0.109375.
TEST_P(PanelFadeTest, AReversedFadeContinuesFromWhereItIs) {
  show();
  loop.advance(milliseconds(100));
  ASSERT_DOUBLE_EQ(opacity(), 0.875);

  hide();
  EXPECT_DOUBLE_EQ(opacity(), 0.875) << "no jump when the fade turns";
  // The way back is 0.875 of a whole fade: 175 ms, half of it 87.5 ms.
  loop.advance(std::chrono::microseconds(87500));
  EXPECT_DOUBLE_EQ(opacity(), 0.875 * (1 - easeOut(0.5)));
  EXPECT_TRUE(visible());

  // Showing again mid fade-out turns it once more from the current opacity. 12.5 ms later it must
  // already be higher, and after another 200 ms it is whole.
  show();  // and back again before it went
  const double turned = opacity();
  loop.advance(std::chrono::microseconds(12500));
  EXPECT_GT(opacity(), turned) << "rises again from where it was";
  loop.advance(milliseconds(200));
  EXPECT_EQ(opacity(), 1.0);
  EXPECT_TRUE(visible());
}

// With animations off, show goes straight to 1 and hide orders out at once. The same holds with
// animations on when the desktop reports no opacity fading.
TEST_P(PanelFadeTest, NoFadeWhileAnimationsAreOffOrTheDesktopCannotFade) {
  GetParam().animate(stationary, compatibility, false);
  show();
  EXPECT_EQ(opacity(), 1.0);
  hide();
  EXPECT_FALSE(visible()) << "gone at once";

  GetParam().animate(stationary, compatibility, true);
  desktop.setCapabilities(PanelCapabilities{});  // no compositor to fade with
  show();
  EXPECT_EQ(opacity(), 1.0);
  EXPECT_TRUE(visible());
  hide();
  EXPECT_FALSE(visible());
}

// Switching animations off ends a running fade at its target: a fade-in jumps to 1, and a fade-out
// orders out at once. A later show without a fade starts at 1, not at the opacity the cut-off
// fade-out left.
TEST_P(PanelFadeTest, TurningAnimationsOffMidFadeEndsItWhereItWasHeading) {
  show();
  loop.advance(milliseconds(50));
  GetParam().animate(stationary, compatibility, false);
  EXPECT_EQ(opacity(), 1.0);
  EXPECT_TRUE(visible());

  GetParam().animate(stationary, compatibility, true);
  hide();
  loop.advance(milliseconds(50));
  GetParam().animate(stationary, compatibility, false);
  EXPECT_FALSE(visible());
  // Shown again without a fade: at full opacity at once, not at what the
  // fade-out left.
  show();
  EXPECT_EQ(opacity(), 1.0);
}

// The mask {true, false} fades out only the second screen's panel: 0.125 after 100 ms, gone after
// 200. The first panel's write count stays fixed. Re-applying the mask on later shows keeps the
// running fade, and a screen that comes back starts at 0. Lost again at 0.875, its 175 ms fade-out
// is over within the 200 ms advanced.
TEST_P(PanelFadeTest, AScreenLosingOrGainingItsBackdropFadesAlone) {
  twoScreens();
  show();
  loop.advance(milliseconds(300));
  const int firstFrames = desktop.livePanels().at(0).opacityCount;

  setMask(stationary, compatibility, {true, false});
  show();
  loop.advance(milliseconds(100));
  EXPECT_DOUBLE_EQ(secondOpacity(), 0.125);
  EXPECT_TRUE(secondVisible());
  EXPECT_EQ(desktop.livePanels().at(0).opacityCount, firstFrames) << "the other screen is left alone";
  show();  // passes while it fades do not restart it
  loop.advance(milliseconds(100));
  EXPECT_EQ(secondOpacity(), 0.0);
  EXPECT_FALSE(secondVisible());
  EXPECT_TRUE(desktop.livePanels().at(0).visible);

  setMask(stationary, compatibility, {true, true});
  show();
  EXPECT_TRUE(secondVisible());
  EXPECT_EQ(secondOpacity(), 0.0) << "comes back clear";
  loop.advance(milliseconds(100));
  EXPECT_DOUBLE_EQ(secondOpacity(), 0.875);
  // Lost again half-way: it turns where it is.
  setMask(stationary, compatibility, {true, false});
  show();
  EXPECT_DOUBLE_EQ(secondOpacity(), 0.875);
  loop.advance(milliseconds(200));
  EXPECT_FALSE(secondVisible());
  EXPECT_EQ(desktop.livePanels().at(0).opacity, 1.0);

  // Without animations the screen goes and comes at once.
  GetParam().animate(stationary, compatibility, false);
  setMask(stationary, compatibility, {true, true});
  show();
  EXPECT_TRUE(secondVisible());
  EXPECT_EQ(secondOpacity(), 1.0);
  setMask(stationary, compatibility, {true, false});
  show();
  EXPECT_FALSE(secondVisible());
}

// Hiding the whole backdrop while one screen fades out fades every panel,
// each from where it is; shown again, both come back whole.
TEST_P(PanelFadeTest, TheWholeFadeCarriesEachScreensOwn) {
  // The second screen reaches 0.125 with 100 ms of its own fade left when the whole hide starts.
  // After 100 ms more the first panel is at 0.125 and the second's own fade has already ordered it
  // out.
  twoScreens();
  show();
  loop.advance(milliseconds(300));
  setMask(stationary, compatibility, {true, false});
  show();
  loop.advance(milliseconds(100));  // the second screen at 0.125
  hide();
  loop.advance(milliseconds(100));  // the whole backdrop at 0.125 too
  EXPECT_DOUBLE_EQ(desktop.livePanels().at(0).opacity, 0.125);
  EXPECT_FALSE(secondVisible()) << "its own fade ended first";
  loop.advance(milliseconds(100));
  EXPECT_FALSE(visible());

  // An empty mask restricts no screen, so the next show brings both panels back to full opacity.
  setMask(stationary, compatibility, {});
  show();
  loop.advance(milliseconds(200));
  EXPECT_EQ(opacity(), 1.0);
  EXPECT_TRUE(visible());
}

// Runs every PanelFadeTest case against each coordinator. The test-name generator appends
// "stationary" or "compatibility".
INSTANTIATE_TEST_SUITE_P(
    Coordinators, PanelFadeTest,
    ::testing::Values(
        Driver{"stationary",
               [](OverlayCoordinator& s, CompatibilityOverlayCoordinator&, WindowNumber anchor) {
                 // The stationary coordinator places its backdrop against the document's window.
                 s.update(anchor, style());
               },
               [](OverlayCoordinator& s, CompatibilityOverlayCoordinator&) { s.hide(); },
               [](OverlayCoordinator& s, CompatibilityOverlayCoordinator&, bool on) {
                 s.setAnimations(on);
               }},
        Driver{"compatibility",
               [](OverlayCoordinator&, CompatibilityOverlayCoordinator& c, WindowNumber) {
                 // The compatibility coordinator is given frames rather than a window, here just
                 // the document's frame.
                 c.update({kDoc}, style());
               },
               [](OverlayCoordinator&, CompatibilityOverlayCoordinator& c) { c.hide(); },
               [](OverlayCoordinator&, CompatibilityOverlayCoordinator& c, bool on) {
                 c.setAnimations(on);
               }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nimbra
