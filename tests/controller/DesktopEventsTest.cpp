// What a real desktop does behind the program's back, and what the program
// must never do on it, played on the simulated desktop.

#include <algorithm>

#include "controller/ControllerFixture.h"

namespace nimbra::testing {
namespace {

using Status = NimbraBackdropStatus;

int totalOrders(const sim::SimDesktop& desktop) {
  int total = 0;
  for (const auto& p : desktop.livePanels()) total += p.orderCount;
  return total;
}

TEST_F(ControllerFixture, ARestackBehindOurBackIsRepairedAtOnceAndDoesNotLoop) {
  makeAndStart();
  advance(0.1);
  ASSERT_EQ(controller->backdropStatus(), Status::active);
  ASSERT_TRUE(panelsDirectlyBelow(doc));

  // The window manager pushes the panels to the bottom (openbox on alt+Tab).
  desktop.pushPanelsToBack();
  ASSERT_FALSE(panelsDirectlyBelow(doc));
  const int ordersBefore = totalOrders(desktop);
  sim.loop.runPending();  // the announcement, then the recheck it posts
  sim.loop.runPending();
  EXPECT_TRUE(panelsDirectlyBelow(doc)) << "repaired without waiting for a monitor pass";
  EXPECT_EQ(controller->backdropStatus(), Status::applying);
  advance(0.08);
  EXPECT_EQ(controller->backdropStatus(), Status::active);

  // Our own restack is announced like any other; once the order holds, the
  // recheck leaves it alone.
  const int ordersAfterRepair = totalOrders(desktop);
  EXPECT_GT(ordersAfterRepair, ordersBefore);
  desktop.announce(WorkspaceEvent::stackingChanged);
  desktop.announce(WorkspaceEvent::stackingChanged);
  advance(1.0);
  EXPECT_EQ(totalOrders(desktop), ordersAfterRepair);
  EXPECT_EQ(controller->backdropStatus(), Status::active);
}

TEST_F(ControllerFixture, CompatibilityPanelsComeBackToTheFrontOnlyWhenCovered) {
  sim.accessibility.setTrusted(true);
  store->put("compatibilityMode", true);
  makeAndStart();
  advance(0.1);
  ASSERT_EQ(controller->backdropStatus(), Status::compatibility);
  const int orders = totalOrders(desktop);
  desktop.announce(WorkspaceEvent::stackingChanged);
  advance(0.01);
  EXPECT_EQ(totalOrders(desktop), orders) << "panels still in front are left alone";
}

TEST_F(ControllerFixture, WithoutTranslucencyThePanelsShowAStillPictureAndTheStatusSaysWhy) {
  desktop.setCapabilities({false, BlurSupport::none});
  makeAndStart();
  advance(0.1);
  ASSERT_FALSE(visiblePanels().empty());
  for (const auto& p : visiblePanels()) EXPECT_EQ(p.style->source, BackdropSource::snapshot);
  ASSERT_TRUE(controller->glassNotice());

  // A compositor starts: the panels turn live and the notice goes.
  desktop.setCapabilities({true, BlurSupport::confirmed});
  advance(0.05);
  for (const auto& p : visiblePanels()) EXPECT_EQ(p.style->source, BackdropSource::live);
  EXPECT_FALSE(controller->glassNotice());
  EXPECT_EQ(controller->backdropStatus(), Status::active) << "restyled in place, not reordered";
}

// Desktops whose overlays live in fixed layers (tiling Wayland compositors)
// cannot keep a panel below a window: the backdrop runs in compatibility mode
// there, and the user's choice of stationary mode waits for a desktop that
// can.
TEST_F(ControllerFixture, WhereStationaryIsUnavailableTheBackdropRunsAsCompatibilityAndTheChoiceIsKept) {
  sim.accessibility.setTrusted(true);
  PanelCapabilities noOrdering;
  noOrdering.ordersBelowWindows = false;
  desktop.setCapabilities(noOrdering);
  makeAndStart();
  advance(0.1);
  EXPECT_FALSE(controller->stationaryAvailable());
  EXPECT_FALSE(controller->compatibilityMode()) << "the user's choice is not overwritten";
  EXPECT_EQ(store->writes("compatibilityMode"), 0);
  EXPECT_EQ(controller->backdropStatus(), Status::compatibility);
  ASSERT_FALSE(visiblePanels().empty());
  for (const auto& p : visiblePanels()) {
    EXPECT_TRUE(p.spec.ignoresMouse) << "a floating panel that lets clicks through";
    EXPECT_TRUE(p.cutout.has_value()) << "with a hole around the focus window";
  }

  // Switching compatibility mode on and off here is stored but changes
  // nothing the user sees.
  controller->setCompatibilityMode(true);
  controller->setCompatibilityMode(false);
  advance(0.1);
  EXPECT_EQ(store->writes("compatibilityMode"), 2);
  EXPECT_EQ(controller->backdropStatus(), Status::compatibility);

  // The desktop gains the ordering (a compositor that offers it took over):
  // the panels go directly below the focus window again.
  desktop.setCapabilities(PanelCapabilities{});
  advance(0.2);
  EXPECT_TRUE(controller->stationaryAvailable());
  EXPECT_TRUE(panelsDirectlyBelow(doc));
  EXPECT_EQ(controller->backdropStatus(), Status::active);
  for (const auto& p : visiblePanels()) EXPECT_FALSE(p.spec.ignoresMouse);

  // And loses it again while running.
  desktop.setCapabilities(noOrdering);
  advance(0.1);
  EXPECT_EQ(controller->backdropStatus(), Status::compatibility);
  EXPECT_FALSE(panelsDirectlyBelow(doc));
}

// A real window manager raises the locked window a moment after the program
// asked, often after the panels were already ordered below it: the order is
// judged once the raise has landed, never as "blocked" on the way.
TEST_F(ControllerFixture, BringingTheLockBackThroughASlowWindowManagerIsNeverReportedBlocked) {
  sim.accessibility.setTrusted(true);
  for (const double delay : {0.02, 0.05, 0.07, 0.1, 0.2}) {
    SCOPED_TRACE(delay);
    desktop.setWindowManagerDelay(seconds(0));
    desktop.activateByUser(editor);
    if (!controller) makeAndStart();
    advance(1.0);
    ASSERT_EQ(controller->backdropStatus(), Status::active);
    desktop.setWindowManagerDelay(seconds(delay));

    std::vector<Status> seen;
    auto watch = controller->changed.connect([&](ControllerProperty p) {
      if (p == ControllerProperty::backdropStatus) seen.push_back(controller->backdropStatus());
    });
    desktop.activateByUser(browser);
    for (int i = 0; i < 60; ++i) advance(0.01);
    EXPECT_EQ(std::ranges::count(seen, Status::orderingUnavailable), 0);
    EXPECT_EQ(desktop.frontmostApplication()->pid, editor);
    EXPECT_TRUE(panelsDirectlyBelow(doc));
    EXPECT_EQ(controller->backdropStatus(), Status::active);
  }
}

TEST_F(ControllerFixture, TheProgramsOwnWindowIsNeverLockedWhateverItsIdentifier) {
  // The desktop reports our settings window under another identifier than
  // the build's own.
  const WindowNumber settingsWindow = desktop.addWindow(100, "Settings", Rect{300, 300, 700, 500});
  (void)settingsWindow;
  desktop.terminate(editor);
  desktop.setFrontmost(100);
  make();
  controller->start();
  sim.settle();
  EXPECT_FALSE(controller->pinnedWindow()) << "nothing is locked while our own window is in front";
  EXPECT_TRUE(controller->runningApps().empty() ||
              std::none_of(controller->runningApps().begin(), controller->runningApps().end(),
                           [](const AppChoice& a) { return a.name == "BRISVAL NIMBRA"; }));
}

TEST_F(ControllerFixture, OfTwoWindowsWithOneTitleTheLockedOneIsRaised) {
  sim.accessibility.setTrusted(true);
  sim.accessibility.setNamesWindows(true);
  // Two terminals with the same title; the user locks the back one.
  const ProcessID terminal = desktop.addApp("org.example.terminal", "Terminal");
  const WindowNumber first = desktop.addWindow(terminal, "~", Rect{0, 0, 600, 400});
  const WindowNumber second = desktop.addWindow(terminal, "~", Rect{50, 50, 600, 400});
  makeAndStart();
  auto choices = sim.desktop.stackingOrder();
  controller->reloadFocusWindows();
  const auto& offered = controller->availableFocusWindows();
  auto it = std::find_if(offered.begin(), offered.end(), [&](const auto& c) { return c.id == first; });
  ASSERT_NE(it, offered.end());
  controller->selectFocusWindow(*it);
  sim.settle();

  EXPECT_EQ(desktop.activatedWindows().back(), first) << "activation names the window";
  const auto order = desktop.stackingOrder();
  const auto pos = [&](WindowNumber n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
  EXPECT_LT(pos(first), pos(second));
  EXPECT_EQ(sim.accessibility.raised().back(), sim::SimAccessibility::elementOfWindow(first));
}

TEST_F(ControllerFixture, ASteadyPassAnnouncesNothing) {
  makeAndStart();
  advance(0.2);
  ASSERT_EQ(controller->backdropStatus(), Status::active);
  announced.clear();
  const std::size_t reads = desktop.windowListReads();
  const auto passes = controller->passCount();
  controller->refresh();
  advance(1.0);  // more stationary passes
  EXPECT_TRUE(announced.empty()) << announced.size() << " properties announced";
  EXPECT_GE(controller->passCount() - passes, 7u);
  EXPECT_EQ(desktop.windowListReads() - reads, controller->passCount() - passes)
      << "one window-list read per steady pass";
}

TEST_F(ControllerFixture, SwitchingOffAnnouncesOnceEverythingIsInPlace) {
  makeAndStart();
  advance(0.1);
  bool consistent = true;
  auto check = controller->changed.connect([&](ControllerProperty p) {
    // Whatever is announced first, the whole step is already done.
    if (p == ControllerProperty::isEnabled || p == ControllerProperty::pinnedWindow) {
      consistent = consistent && !controller->isEnabled() && !controller->pinnedWindow() &&
                   controller->backdropStatus() == Status::paused;
    }
  });
  controller->setIsEnabled(false);
  EXPECT_TRUE(consistent);
  EXPECT_EQ(count(ControllerProperty::isEnabled), 1);
  EXPECT_EQ(count(ControllerProperty::pinnedWindow), 2) << "locked at start, released now";
}

TEST_F(ControllerFixture, LockingAnnouncesTheCurrentApplicationWithTheWindow) {
  make();
  std::optional<std::string> seenApp;
  auto c = controller->changed.connect([&](ControllerProperty p) {
    if (p == ControllerProperty::pinnedWindow) seenApp = controller->currentAppName();
  });
  controller->start();
  EXPECT_EQ(seenApp, "Editor") << "the application is stored before the lock is announced";
  EXPECT_EQ(count(ControllerProperty::currentApp), 1);
}

}  // namespace
}  // namespace nimbra::testing
