/*
 * Drives CompatibilityOverlayCoordinator against a simulated desktop and main loop. Each update()
 * takes the window regions to keep clear and a style. The coordinator keeps a floating panel per
 * screen that lets clicks through, cuts a hole for each usable region in that panel's own
 * coordinates, and restyles only when the style signature changes. The sim counts, per panel, how
 * often it was cut, styled and ordered front. That lets the tests prove that repeated input is
 * skipped, that hiding keeps the panels, that a screen change or reset() rebuilds them, and that
 * an empty region list or no usable screen hides them.
 */
#include <gtest/gtest.h>

#include "overlay/CompatibilityOverlayCoordinator.h"
#include "overlay/CutoutShape.h"
#include "overlay/UnmappingHost.h"
#include "backends/sim/SimDesktop.h"
#include "backends/sim/SimMainLoop.h"

namespace nimbra {
namespace {

// Only the frost strength varies between callers; at 0.9, blurOpacity reaches 1.
BackdropConfiguration style(double frost = 0.5) {
  return BackdropConfiguration(BackdropMode::hybrid, "#B99F84", 0.35, frost, FrostTone::automatic,
                               GlassDepth::frosted);
}

// Lies wholly on the single 1920×1080 screen the sim starts with.
const Rect kDoc{100, 100, 800, 600};

// Members are initialised in declaration order. desktop needs loop, and coordinator needs desktop
// and reads look through its lambda on each update, so reordering these fields would pass objects
// that are not yet built.
class CompatibilityOverlayCoordinatorTest : public ::testing::Test {
 protected:
  std::vector<sim::SimPanelRecord> panels() const { return desktop.livePanels(); }
  // Sum of one counter over the live panels.
  int total(int sim::SimPanelRecord::*counter) const {
    // The counter is a pointer to member, so one helper sums whichever SimPanelRecord count the
    // caller names.
    int n = 0;
    for (const auto& p : panels()) n += p.*counter;
    return n;
  }
  bool allVisible() const {
    for (const auto& p : panels()) {
      if (!p.visible) return false;
    }
    // With no panels, nothing counts as all visible.
    return !panels().empty();
  }
  bool anyVisible() const {
    for (const auto& p : panels()) {
      if (p.visible) return true;
    }
    return false;
  }

  sim::SimMainLoop loop;
  sim::SimDesktop desktop{loop};
  StyleContext look{AppearanceName::aqua, NimbraAppearanceMode::automatic};
  CompatibilityOverlayCoordinator coordinator{desktop, desktop, desktop, loop, [this] { return look; }};
};

// The second region has zero width and is dropped, so kDoc is the only hole. The panel's local
// bounds span the whole screen and it sits first in the stacking order. A point inside kDoc is
// uncovered and a point outside is covered.
TEST_F(CompatibilityOverlayCoordinatorTest, ShowsFloatingClickThroughPanelsWithHoles) {
  const ProcessID app = desktop.addApp("com.example.editor", "Editor");
  const WindowNumber doc = desktop.addWindow(app, "Doc", kDoc);
  coordinator.update({kDoc, {0, 0, 0, 10}}, style());

  ASSERT_EQ(panels().size(), 1u);
  const auto p = panels()[0];
  EXPECT_EQ(p.spec.level, PanelLevel::floating);
  EXPECT_TRUE(p.spec.ignoresMouse) << "clicks reach the window underneath";
  EXPECT_TRUE(p.spec.title.empty());
  EXPECT_TRUE(p.visible);
  EXPECT_EQ(desktop.stackingOrder().front(), p.number) << "above ordinary windows";
  EXPECT_NE(desktop.stackingOrder().front(), doc);
  EXPECT_EQ(p.styleCount, 1);
  ASSERT_TRUE(p.cutout);
  EXPECT_EQ(p.cutout->bounds, (Rect{0, 0, 1920, 1080}));
  EXPECT_EQ(p.cutout->holes, std::vector<Rect>{kDoc}) << "the empty region cuts nothing";
  EXPECT_FALSE(isCovered(*p.cutout, {500, 400}));
  EXPECT_TRUE(isCovered(*p.cutout, {1500, 400}));
}

// A second identical update does nothing: each counter stays at 1 and no panel is added. A moved
// region raises only cutoutCount, since the style has not changed.
TEST_F(CompatibilityOverlayCoordinatorTest, SameRegionsTwiceChangeNothing) {
  coordinator.update({kDoc}, style());
  coordinator.update({kDoc}, style());
  EXPECT_EQ(total(&sim::SimPanelRecord::cutoutCount), 1);
  EXPECT_EQ(total(&sim::SimPanelRecord::styleCount), 1);
  EXPECT_EQ(total(&sim::SimPanelRecord::orderCount), 1);
  EXPECT_EQ(desktop.panels().size(), 1u);

  // Moved regions re-cut the holes, and only that.
  const Rect moved{150, 100, 800, 600};
  coordinator.update({moved}, style());
  EXPECT_EQ(total(&sim::SimPanelRecord::cutoutCount), 2);
  EXPECT_EQ(panels()[0].cutout->holes, std::vector<Rect>{moved});
  EXPECT_EQ(total(&sim::SimPanelRecord::styleCount), 1);
  EXPECT_EQ(total(&sim::SimPanelRecord::orderCount), 1);
}

// Hiding keeps the panel, yet the next update cuts again even though the regions match those from
// before. The style is unchanged and is not applied again.
TEST_F(CompatibilityOverlayCoordinatorTest, NoRegionsHideAndTheNextUpdateCutsAgain) {
  coordinator.update({kDoc}, style());
  coordinator.update({}, style());
  EXPECT_FALSE(anyVisible());

  coordinator.update({kDoc}, style());
  EXPECT_TRUE(allVisible());
  EXPECT_EQ(total(&sim::SimPanelRecord::cutoutCount), 2)
      << "the same regions as before hiding are applied again";
  EXPECT_EQ(total(&sim::SimPanelRecord::styleCount), 1);
  EXPECT_EQ(desktop.panels().size(), 1u) << "hiding keeps the panels";
}

// This coordinator gets an UnmappingHost built on the desktop as its second argument. A panel that
// is already showing is not ordered front again. After host.unmapLast(), the next update orders
// the panel front once more, but does not recut the unchanged holes.
TEST_F(CompatibilityOverlayCoordinatorTest, OnlyPanelsThatAreNotVisibleAreOrderedFront) {
  UnmappingHost host(desktop);
  CompatibilityOverlayCoordinator c{desktop, host, desktop, loop, [this] { return look; }};
  c.update({kDoc}, style());
  EXPECT_EQ(total(&sim::SimPanelRecord::orderCount), 1);
  c.update({kDoc}, style());
  EXPECT_EQ(total(&sim::SimPanelRecord::orderCount), 1);

  host.unmapLast();
  c.update({kDoc}, style());
  EXPECT_EQ(total(&sim::SimPanelRecord::orderCount), 2);
  EXPECT_EQ(total(&sim::SimPanelRecord::cutoutCount), 1) << "the holes are unchanged";
}

// The second screen starts at x = 1920, so the region at x = 2000 becomes a hole at 2000 − 1920 =
// 80 in that panel's coordinates. On the first screen the same region lies past the right edge and
// is clipped away, so points across that panel stay covered.
TEST_F(CompatibilityOverlayCoordinatorTest, EveryPanelGetsEveryRegionInItsOwnCoordinates) {
  desktop.setScreens({{Rect{0, 0, 1920, 1080}, {}}, {Rect{1920, 0, 1280, 1024}, {}}}, false);
  const Rect onSecond{2000, 100, 800, 600};
  coordinator.update({onSecond}, style());

  const auto p = panels();
  ASSERT_EQ(p.size(), 2u);
  ASSERT_TRUE(p[0].cutout && p[1].cutout);
  EXPECT_EQ(p[1].cutout->bounds, (Rect{0, 0, 1280, 1024}));
  EXPECT_EQ(p[1].cutout->holes, (std::vector<Rect>{{80, 100, 800, 600}}));
  EXPECT_FALSE(isCovered(*p[1].cutout, {480, 400}));
  // On the first panel the region lies beyond its right edge: no hole shows.
  for (double x : {10.0, 960.0, 1919.0}) EXPECT_TRUE(isCovered(*p[0].cutout, {x, 400}));
}

// A zero width, a negative height and a rectangle far off every screen are each skipped, and none
// of them stops kDoc from being cut.
TEST_F(CompatibilityOverlayCoordinatorTest, UnusableRegionsAreSkippedOthersStillCut) {
  coordinator.update({{10, 10, 0, 100}, {10, 10, 100, -5}, {1'000'000, 10, 10, 10}, kDoc}, style());
  EXPECT_EQ(panels()[0].cutout->holes, std::vector<Rect>{kDoc});
}

// Three restyles follow. A new frost strength of 0.9 gives glass alpha 1, a dark mode forced
// through look gives mist 0.09, and then updateStyle restyles directly. updateStyle records the
// style it applied, so the next update with the same style does not restyle again. cutoutCount
// stays at 1 throughout.
TEST_F(CompatibilityOverlayCoordinatorTest, StyleChangesRestyleWithoutRecutting) {
  coordinator.update({kDoc}, style());
  coordinator.update({kDoc}, style(0.9));
  EXPECT_EQ(total(&sim::SimPanelRecord::styleCount), 2);
  EXPECT_DOUBLE_EQ(panels()[0].style->glass.alpha, 1);

  look.mode = NimbraAppearanceMode::dark;
  coordinator.update({kDoc}, style(0.9));
  EXPECT_EQ(total(&sim::SimPanelRecord::styleCount), 3);
  EXPECT_DOUBLE_EQ(panels()[0].style->mist.color.red, 0.09);

  coordinator.updateStyle(style(0.2));
  EXPECT_EQ(total(&sim::SimPanelRecord::styleCount), 4);
  coordinator.update({kDoc}, style(0.2));
  EXPECT_EQ(total(&sim::SimPanelRecord::styleCount), 4) << "updateStyle stored the signature";
  EXPECT_EQ(total(&sim::SimPanelRecord::cutoutCount), 1);
}

// With no panels, updateStyle has nothing to style and remembers nothing, so the first update
// still styles the new panel once.
TEST_F(CompatibilityOverlayCoordinatorTest, StyleBeforeAnyPanelIsNotRemembered) {
  coordinator.updateStyle(style(0.9));
  EXPECT_TRUE(desktop.panels().empty());
  coordinator.update({kDoc}, style(0.9));
  EXPECT_EQ(total(&sim::SimPanelRecord::styleCount), 1);
}

// A new screen set replaces the panel with one sized to the new screen and styled afresh. reset()
// removes every panel and forgets what was applied, so the next update cuts and styles once each.
TEST_F(CompatibilityOverlayCoordinatorTest, ScreenChangeAndResetStartAfresh) {
  coordinator.update({kDoc}, style());
  const auto first = panels()[0].number;

  desktop.setScreens({{Rect{0, 0, 2560, 1440}, {}}}, false);
  coordinator.update({kDoc}, style());
  ASSERT_EQ(panels().size(), 1u);
  EXPECT_NE(panels()[0].number, first);
  EXPECT_EQ(panels()[0].cutout->bounds, (Rect{0, 0, 2560, 1440}));
  EXPECT_EQ(panels()[0].styleCount, 1);

  coordinator.reset();
  EXPECT_TRUE(panels().empty());
  coordinator.update({kDoc}, style());
  ASSERT_EQ(panels().size(), 1u);
  EXPECT_EQ(panels()[0].styleCount, 1);
  EXPECT_EQ(panels()[0].cutoutCount, 1);
}

// A screen with negative width is unusable; when no screen is usable, the update hides the
// existing panels.
TEST_F(CompatibilityOverlayCoordinatorTest, NoUsableScreenHides) {
  coordinator.update({kDoc}, style());
  desktop.setScreens({{Rect{0, 0, -5, 100}, {}}}, false);
  coordinator.update({kDoc}, style());
  EXPECT_FALSE(anyVisible());
}

}  // namespace
}  // namespace nimbra
