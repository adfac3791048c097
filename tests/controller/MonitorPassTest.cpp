/*
 * Tests the controller's monitor pass on the simulated desktop. It covers start-up, locking the
 * front window with panels ordered directly below it, the sequence of status values, bringing the
 * lock back when something else comes forward, throttling, tolerance for a missing window, the
 * monitor clock in each mode, ignored and own applications, the toggle shortcut, screen changes
 * and teardown. Each test builds the controller through the fixture, moves simulated time with
 * advance or sim.loop, and reads status, pass counts, activations and visible panels.
 */
#include "ControllerFixture.h"

namespace nimbra::testing {
namespace {

using Status = NimbraBackdropStatus;

// The first start prints two log lines, arms one monitor timer with 5 ms tolerance and registers
// the shortcut once. A second start adds exactly one pass and none of those effects.
TEST_F(ControllerFixture, StartRunsOnceAndPrintsTwoLines) {
  store->put("isEnabled", false);
  sim.loginItems.setStatus(LoginItemStatus::enabled);
  make();
  controller->start();
  EXPECT_TRUE(controller->launchAtLogin());
  const auto passes = controller->passCount();
  controller->start();
  EXPECT_EQ(controller->passCount(), passes + 1) << "a second start only refreshes";
  sim.settle();
  EXPECT_EQ(printed, (std::vector<std::string>{
                         "[NIMBRA] Starting v0.4.8 \u2013 Expanded Tints",
                         "[NIMBRA] Menu-bar controls started; Accessibility granted: false"}));
  EXPECT_EQ(sim.loop.activeTimers().size(), 1u);
  EXPECT_EQ(sim.loop.activeTimers()[0].tolerance, seconds(0.005));
  EXPECT_EQ(sim.hotkeys.registerCalls(), 1);
  EXPECT_TRUE(controller->hotkeyAvailable());
}

// Switching on locks the editor's document window and orders panels below it at once. The status
// reads applying until exactly 75 ms have passed, then active, and only those two changes are
// announced.
TEST_F(ControllerFixture, SwitchingOnLocksTheFrontWindowAndOrdersPanelsBelowIt) {
  store->put("isEnabled", false);
  makeAndStart();
  EXPECT_EQ(controller->backdropStatus(), Status::paused);

  std::vector<Status> statuses;
  auto c = controller->changed.connect([&](ControllerProperty p) {
    if (p == ControllerProperty::backdropStatus) statuses.push_back(controller->backdropStatus());
  });
  controller->setIsEnabled(true);
  ASSERT_TRUE(controller->pinnedWindow());
  EXPECT_EQ(controller->pinnedWindow()->id, doc);
  EXPECT_EQ(controller->lastExternalApp()->pid, editor);
  EXPECT_EQ(controller->backdropStatus(), Status::applying);
  EXPECT_TRUE(panelsDirectlyBelow(doc));

  // One time unit short of 75 ms the status is still applying, and the next unit crosses the
  // threshold.
  sim.loop.advance(seconds(0.075) - Duration(1));
  EXPECT_EQ(controller->backdropStatus(), Status::applying);
  sim.loop.advance(Duration(1));
  EXPECT_EQ(controller->backdropStatus(), Status::active);
  EXPECT_EQ(statuses, (std::vector<Status>{Status::applying, Status::active}));
}

// With panels hidden from the window list the order cannot be confirmed. After 0.08 s the status
// is unverified and nothing is shown.
TEST_F(ControllerFixture, RefusedOrderingReportsAndBacksOff) {
  desktop.hidePanelsFromList(true);
  makeAndStart();
  advance(0.08);
  EXPECT_EQ(controller->backdropStatus(), Status::unverified);
  EXPECT_TRUE(visiblePanels().empty());

  desktop.hidePanelsFromList(false);
  advance(2.0);
  // At 2.08 s after start, the 2.5 s back-off has not yet ended, so the status still reports
  // orderingUnavailable.
  EXPECT_EQ(controller->backdropStatus(), Status::orderingUnavailable) << "still backing off";
  advance(0.8);  // the first stationary pass after 2.575 s, and its check
  EXPECT_EQ(controller->backdropStatus(), Status::active) << "tried again after 2.5 s";
  EXPECT_TRUE(panelsDirectlyBelow(doc));
}

// When another app is activated, the controller activates the editor again. Once the order
// settles, the panels are back below the document.
TEST_F(ControllerFixture, ActivatingAnotherAppBringsTheLockedWindowBack) {
  sim.accessibility.setTrusted(true);
  makeAndStart();
  advance(0.1);
  ASSERT_EQ(controller->pinnedWindow()->id, doc);

  desktop.activateByUser(browser);
  sim.settle();
  EXPECT_EQ(desktop.activations().back(), editor);
  EXPECT_EQ(desktop.frontmostApplication()->pid, editor);
  advance(0.1);
  EXPECT_TRUE(panelsDirectlyBelow(doc));
  EXPECT_EQ(controller->backdropStatus(), Status::active);
}

// The refresh itself issues exactly one activation, before any settling, and settling then leaves
// the locked window on top.
TEST_F(ControllerFixture, AnotherWindowOfTheLockedAppInFrontIsPushedBack) {
  sim.accessibility.setTrusted(true);
  const auto other = desktop.addWindowAtBack(editor, "Other", Rect{150, 150, 700, 500});
  makeAndStart();
  advance(0.7);
  const auto before = desktop.activations().size();
  desktop.bringToFront(other);
  controller->refresh();
  EXPECT_EQ(desktop.activations().size(), before + 1);
  sim.settle();
  EXPECT_EQ(desktop.stackingOrder().front(), doc) << "the raiser put the locked window back on top";
}

// Even with no frontmost application, a refresh still asks for the locked app to be activated.
TEST_F(ControllerFixture, NoFrontApplicationStillRestoresTheLock) {
  makeAndStart();
  advance(0.7);
  const auto before = desktop.activations().size();
  desktop.setFrontmost(std::nullopt);
  controller->refresh();
  EXPECT_EQ(desktop.activations().size(), before + 1);
}

// A launch or a quit rebuilds the running-app list as soon as the loop settles.
TEST_F(ControllerFixture, LaunchesAndQuitsRebuildTheApplicationList) {
  makeAndStart();
  const auto count = controller->runningApps().size();
  const auto mail = desktop.addApp("com.example.mail", "Mail");
  sim.settle();
  EXPECT_EQ(controller->runningApps().size(), count + 1);
  desktop.terminate(mail);
  sim.settle();
  EXPECT_EQ(controller->runningApps().size(), count);
}

// Thirty refreshes 0.05 s apart cover 1.5 s. At about two restorations per second that allows 2 or
// 3 activations, not 30.
TEST_F(ControllerFixture, RestorationsAreThrottled) {
  makeAndStart();
  advance(1);
  const auto before = desktop.activations().size();
  // The user holds the browser in front: the monitor keeps asking, at most
  // about twice a second.
  desktop.setFrontmost(browser);
  for (int i = 0; i < 30; ++i) {
    controller->refresh();
    sim.loop.advanceSeconds(0.05);
    desktop.setFrontmost(browser);
  }
  const auto restorations = desktop.activations().size() - before;
  EXPECT_GE(restorations, 2u);
  EXPECT_LE(restorations, 3u);
}

// When the locked app quits, the status becomes noWindow but the lock is kept. A later activation
// of another app does not create a new automatic lock.
TEST_F(ControllerFixture, LockedAppQuittingMarksTheLockUnavailable) {
  makeAndStart();
  advance(0.1);
  desktop.terminate(editor);
  sim.settle();
  controller->refresh();
  EXPECT_EQ(controller->backdropStatus(), Status::noWindow);
  EXPECT_TRUE(controller->pinnedWindowUnavailable());
  ASSERT_TRUE(controller->pinnedWindow()) << "the lock itself stays";

  desktop.activateByUser(browser);
  advance(0.5);
  EXPECT_EQ(controller->pinnedWindow()->pid, editor) << "no new automatic lock";
  EXPECT_EQ(controller->backdropStatus(), Status::noWindow);
}

// Up to 18 passes without the window are tolerated. The 19th marks the window unavailable, the
// count then stops at 19, and a pass that sees the window again resets it to 0.
TEST_F(ControllerFixture, MissingWindowIsToleratedForEighteenPasses) {
  makeAndStart();
  advance(0.1);
  desktop.setOnScreen(doc, false);
  for (int i = 0; i < 18; ++i) controller->refresh();
  EXPECT_FALSE(controller->pinnedWindowUnavailable());
  EXPECT_EQ(controller->missingWindowSamples(), 18);
  EXPECT_EQ(controller->backdropStatus(), Status::active);
  controller->refresh();
  EXPECT_TRUE(controller->pinnedWindowUnavailable());
  EXPECT_EQ(controller->backdropStatus(), Status::noWindow);
  for (int i = 0; i < 5; ++i) controller->refresh();
  EXPECT_EQ(controller->missingWindowSamples(), 19) << "the count stops at the tolerance";

  desktop.setOnScreen(doc, true);
  controller->refresh();
  EXPECT_FALSE(controller->pinnedWindowUnavailable());
  EXPECT_EQ(controller->missingWindowSamples(), 0);
}

TEST_F(ControllerFixture, StationaryTicksRefreshEveryFourteenHundredthsAtMost) {
  store->put("isEnabled", false);
  makeAndStart();
  // Ticks come every 1/30 s. Four ticks make 0.133 s, which is under 0.14, so the fifth tick at
  // 0.167 s is the first due. Within one second that gives passes at ticks 0, 5, 10, 15, 20 and
  // 25.
  const auto before = controller->passCount();
  sim.loop.advanceSeconds(1.0);
  const auto passes = controller->passCount() - before;
  // 30 ticks a second, one pass per 0.14 s: the first tick, then every fifth.
  EXPECT_EQ(passes, 6u);
}

// A desktop that does not announce window changes is polled: every tick is a
// pass, also long after the last change.
TEST_F(ControllerFixture, CompatibilityModeRefreshesOnEveryTick) {
  // In compatibility mode every tick is a pass, 30 per second, and the rate does not slow after a
  // quiet second.
  store->put("compatibilityMode", true);
  makeAndStart();
  EXPECT_EQ(passesIn(1.0), 30u);
  EXPECT_EQ(passesIn(1.0), 30u) << "no announcements: no slow clock after a quiet second";
  EXPECT_EQ(monitorClock(), seconds(1.0 / 30));
}

// The stationary clock wakes only when a pass is due; switching the mode
// swaps the one clock and keeps the pass rate of each mode.
TEST_F(ControllerFixture, MonitorClockFollowsTheMode) {
  // The stationary clock ticks every 5/30 s and the compatibility clock every 1/30 s. Switching
  // the mode swaps the clock and the pass rate with it.
  makeAndStart();
  EXPECT_EQ(monitorClock(), seconds(5.0 / 30));
  controller->setCompatibilityMode(true);
  EXPECT_EQ(monitorClock(), seconds(1.0 / 30));
  EXPECT_EQ(passesIn(1.0), 30u);
  controller->setCompatibilityMode(false);
  EXPECT_EQ(monitorClock(), seconds(5.0 / 30));
  EXPECT_EQ(passesIn(1.0), 6u);
}

// The ignored editor is never locked, so the status is noWindow. Activating the browser then locks
// its page window.
TEST_F(ControllerFixture, IgnoredAppsAreNeverLockedAutomatically) {
  store->put("ignoredApps", StringList{"com.example.editor"});
  makeAndStart();
  EXPECT_FALSE(controller->pinnedWindow());
  EXPECT_EQ(controller->backdropStatus(), Status::noWindow);
  desktop.activateByUser(browser);
  sim.settle();
  ASSERT_TRUE(controller->pinnedWindow());
  EXPECT_EQ(controller->pinnedWindow()->id, page);
}

TEST_F(ControllerFixture, SwitchingCompatibilityOffHidesTheOverlayEvenWithoutAPass) {
  sim.accessibility.setTrusted(true);
  store->put("compatibilityMode", true);
  makeAndStart();
  sim.settle();
  ASSERT_EQ(controller->backdropStatus(), Status::compatibility);
  ASSERT_FALSE(visiblePanels().empty());
  desktop.terminate(editor);  // the pass now stops before choosing a renderer
  sim.settle();
  // Switching compatibility off hides its panels directly, even though a pass would stop before
  // reaching the renderer, and the status falls to noWindow.
  controller->setCompatibilityMode(false);
  EXPECT_EQ(controller->backdropStatus(), Status::noWindow);
  EXPECT_TRUE(visiblePanels().empty());
}

// With process 100 in front, two seconds pass without any activation. Switching off and on again
// locks nothing.
TEST_F(ControllerFixture, OwnWindowsInFrontAreNeitherLockedNorFought) {
  makeAndStart();
  advance(0.1);
  const auto before = desktop.activations().size();
  desktop.setFrontmost(100);  // the program's settings window in front
  advance(2);
  EXPECT_EQ(desktop.activations().size(), before);

  controller->setIsEnabled(false);
  controller->setIsEnabled(true);
  EXPECT_FALSE(controller->pinnedWindow());
  EXPECT_EQ(controller->backdropStatus(), Status::noWindow);
}

// The short 120-high window in front is passed over, and the larger window of the same app becomes
// the locked one.
TEST_F(ControllerFixture, SafariPreviewIsPassedAsSafari) {
  const auto safari =
      desktop.addApp("com.apple.SafariTechnologyPreview", "Safari Technology Preview");
  const auto big = desktop.addWindow(safari, "Article", Rect{0, 0, 1200, 800});
  desktop.addWindow(safari, "Bar", Rect{0, 0, 1200, 120});
  desktop.setFrontmost(safari);
  makeAndStart();
  ASSERT_TRUE(controller->pinnedWindow());
  EXPECT_EQ(controller->pinnedWindow()->id, big) << "the short window in front is not the anchor";
}

// Toggling off drops the lock. Toggling on locks whatever is in front at that moment, here the
// browser's page, and stores isEnabled as true.
TEST_F(ControllerFixture, ToggleTwiceRelocksTheCurrentFrontWindow) {
  makeAndStart();
  ASSERT_EQ(controller->pinnedWindow()->id, doc);
  desktop.setFrontmost(browser);
  controller->toggleEnabled();
  EXPECT_EQ(controller->backdropStatus(), Status::paused);
  EXPECT_FALSE(controller->pinnedWindow());
  controller->toggleEnabled();
  EXPECT_EQ(controller->pinnedWindow()->id, page);
  EXPECT_EQ(store->boolValue("isEnabled"), true);
}

// A press only queues the toggle, and the state changes when the loop runs the pending task.
TEST_F(ControllerFixture, ShortcutTogglesThroughAMainThreadTask) {
  makeAndStart();
  ASSERT_TRUE(sim.hotkeys.press(Key::f, kControl | kOption | kCommand));
  EXPECT_TRUE(controller->isEnabled()) << "nothing happens inline";
  sim.loop.runPending();
  EXPECT_FALSE(controller->isEnabled());
  sim.hotkeys.press(Key::f, kControl | kOption | kCommand);
  sim.loop.runPending();
  EXPECT_TRUE(controller->isEnabled());
}

// If the shortcut is already held by another program, the shortcut is reported unavailable and one
// log line carries the registration error code.
TEST_F(ControllerFixture, ConflictingShortcutReportsUnavailableAndLogsOnce) {
  sim.hotkeys.takeByAnotherProgram(Key::f, kControl | kOption | kCommand);
  makeAndStart();
  EXPECT_FALSE(controller->hotkeyAvailable());
  EXPECT_EQ(logged, (std::vector<std::string>{"[NIMBRA] Shortcut could not be registered: -9878"}));
}

// Adding a second screen gives one panel per screen after a pass, still directly below the
// document.
TEST_F(ControllerFixture, ScreenChangeRebuildsThePanels) {
  makeAndStart();
  advance(0.1);
  ASSERT_EQ(visiblePanels().size(), 1u);
  desktop.setScreens({{Rect{0, 0, 1920, 1080}, Rect{0, 0, 1920, 1055}},
                      {Rect{1920, 0, 1280, 1024}, Rect{1920, 0, 1280, 1024}}});
  advance(0.1);
  EXPECT_EQ(visiblePanels().size(), 2u);
  EXPECT_TRUE(panelsDirectlyBelow(doc));
  EXPECT_EQ(controller->backdropStatus(), Status::active);
}

// Destroying the controller removes its monitor timer and unregisters the shortcut. The queued
// observer and hotkey tasks then run without effect.
TEST_F(ControllerFixture, WorkAfterTheControllerIsGoneDoesNothing) {
  makeAndStart();
  desktop.activateByUser(browser);  // an observer task is now queued
  sim.hotkeys.press(Key::f, kControl | kOption | kCommand);
  controller.reset();
  announcements.reset();
  // Queued tasks now find no controller; AddressSanitizer guards the rest.
  sim.loop.advanceSeconds(1);
  EXPECT_TRUE(sim.loop.activeTimers().empty()) << "the monitor timer went with the controller";
  EXPECT_EQ(sim.hotkeys.registeredCount(), 0u) << "and so did the shortcut";
}

}  // namespace
}  // namespace nimbra::testing
