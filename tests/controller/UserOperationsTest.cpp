/*
 * Tests of NimbraController's user-facing operations, built on ControllerFixture, which supplies a
 * settings store, a simulated desktop and a simulated main loop (sim.loop) whose clock the tests
 * advance by hand. Tests set up the store or desktop first, then build the controller with make()
 * or makeAndStart(). Each drives one operation and checks the controller's properties, the values
 * persisted in the store, and the desktop's recorded activations, beeps and opened addresses. The
 * tests cover presets, applySettings, restoring the locked window and its throttle, the
 * focus-window list, focus sessions, running apps, ignored and companion apps, launch at login and
 * the accessibility permission.
 */
#include "ControllerFixture.h"
#include "model/NimbraColor.h"

namespace nimbra::testing {
namespace {

using Status = NimbraBackdropStatus;

TEST_F(ControllerFixture, PresetSetsItsRowWithOnePass) {
  store->put("isEnabled", false);
  make();
  // A manual change marks the preset as customized, so the later check that applyPreset clears the
  // flag both in memory and in the store means something.
  controller->setDimOpacity(0.9);
  ASSERT_TRUE(controller->presetCustomized());
  const auto passes = controller->passCount();
  controller->applyPreset(NimbraPreset::calm);
  // The preset writes all of its fields in a single pass, so passCount rises by exactly one rather
  // than once per changed field.
  EXPECT_EQ(controller->passCount() - passes, 1u);
  EXPECT_EQ(controller->backdropMode(), BackdropMode::frost);
  EXPECT_EQ(controller->frostStrength(), 0.66);
  EXPECT_EQ(controller->glassDepth(), GlassDepth::frosted);
  EXPECT_EQ(controller->dimOpacity(), 0.20);
  EXPECT_EQ(controller->tintHex(), NimbraColor::defaultHex);
  EXPECT_FALSE(controller->presetCustomized());
  EXPECT_EQ(store->boolValue("presetCustomized"), false);
  // The store keeps the display words "Calm" and "Frosted", not the enum names used in code.
  EXPECT_EQ(store->textValue("preset"), "Calm");
  EXPECT_EQ(store->numberValue("frostStrength"), 0.66);
  EXPECT_EQ(store->textValue("glassDepth"), "Frosted");
}

TEST_F(ControllerFixture, StudioAfterDeepKeepsWhatStudioLeavesAlone) {
  make();
  // A custom tint and a dark tone are set first so the test can see which fields deep overwrites
  // (the tint goes back to the default) and which it keeps (the tone).
  controller->setTintHex("#112233");
  controller->setFrostTone(FrostTone::dark);
  controller->applyPreset(NimbraPreset::deep);
  EXPECT_EQ(controller->backdropMode(), BackdropMode::hybrid);
  EXPECT_EQ(controller->frostStrength(), 0.94);
  EXPECT_EQ(controller->dimOpacity(), 0.58);
  EXPECT_EQ(controller->tintHex(), NimbraColor::defaultHex);
  EXPECT_EQ(controller->frostTone(), FrostTone::dark) << "deep leaves the tone alone";
  EXPECT_FALSE(controller->presetCustomized());
  controller->applyPreset(NimbraPreset::studio);
  EXPECT_EQ(controller->backdropMode(), BackdropMode::color);
  EXPECT_EQ(controller->dimOpacity(), 0.34);
  EXPECT_EQ(controller->tintHex(), "#285248");
  // Studio sets mode, dim and tint but not frost strength, so deep's 0.94 is still there.
  EXPECT_EQ(controller->frostStrength(), 0.94);
  EXPECT_EQ(controller->glassDepth(), GlassDepth::dense);
  EXPECT_EQ(controller->preset(), NimbraPreset::studio);
}

TEST_F(ControllerFixture, PresetChangesTheDrawnStyleOnce) {
  makeAndStart();
  // After 0.1 s the first pass has drawn one panel; styleCount counts style updates on that panel.
  advance(0.1);
  ASSERT_EQ(visiblePanels().size(), 1u);
  const int styled = visiblePanels()[0].styleCount;
  controller->applyPreset(NimbraPreset::studio);
  ASSERT_EQ(visiblePanels().size(), 1u);
  // The panel count stays at one and styleCount rises by one, so the preset restyles the existing
  // panel once instead of rebuilding it.
  EXPECT_EQ(visiblePanels()[0].styleCount, styled + 1);
  EXPECT_FALSE(visiblePanels()[0].style->tint.hidden);
}

TEST_F(ControllerFixture, ApplySettingsRaisesTheLockedWindowEvenRightAfterARestoration) {
  sim.accessibility.setTrusted(true);
  makeAndStart();
  // A non-forced restoration starts the throttle window; applySettings only 0.1 s later still
  // activates the locked window, so it bypasses that throttle.
  controller->restoreLockedFocus(false);
  const auto before = desktop.activations().size();
  sim.loop.advanceSeconds(0.1);
  controller->applySettings();
  EXPECT_EQ(desktop.activations().size(), before + 1);
  // The feedback names the locked app, "Editor".
  EXPECT_EQ(controller->applyFeedback(), (LocalizedText{NimbraController::kLockedFeedback, "Editor"}));
  // The raise through the accessibility layer happens only once pending work has run.
  sim.settle();
  EXPECT_FALSE(sim.accessibility.raised().empty());
}

TEST_F(ControllerFixture, ApplySettingsWithoutALock) {
  // With no frontmost app nothing is locked, so the feedback moves from the initial text to the
  // unlocked text, with no app name either time.
  desktop.setFrontmost(std::nullopt);
  make();
  EXPECT_EQ(controller->applyFeedback(), (LocalizedText{NimbraController::kInitialFeedback, std::nullopt}));
  controller->applySettings();
  EXPECT_EQ(controller->applyFeedback(), (LocalizedText{NimbraController::kUnlockedFeedback, std::nullopt}));
}

TEST_F(ControllerFixture, RestorationThrottleIsStrictlyMoreThanFiftyFiveHundredths) {
  makeAndStart();
  desktop.setFrontmost(browser);
  controller->restoreLockedFocus(true);
  const auto base = desktop.activations().size();
  // The forced restore above was at t=0. At 0.3 s and at exactly 0.55 s the non-forced calls are
  // skipped, so the interval must be strictly greater than 0.55 s.
  sim.loop.advanceSeconds(0.3);
  controller->restoreLockedFocus(false);
  EXPECT_EQ(desktop.activations().size(), base);
  sim.loop.advanceSeconds(0.25);  // exactly 0.55 s after the last one
  controller->restoreLockedFocus(false);
  EXPECT_EQ(desktop.activations().size(), base);
  // One more Duration unit past the boundary is enough for the next non-forced call to activate.
  sim.loop.advance(Duration(1));
  controller->restoreLockedFocus(false);
  EXPECT_EQ(desktop.activations().size(), base + 1);
  sim.loop.advanceSeconds(0.1);
  controller->restoreLockedFocus(true);
  EXPECT_EQ(desktop.activations().size(), base + 2) << "forced restorations ignore the throttle";
}

TEST_F(ControllerFixture, RestorationNeedsAnAvailableLockWithTheBackdropOn) {
  make();
  // Before start() there is no lock, and after setIsEnabled(false) the backdrop is off, so even
  // forced calls activate nothing.
  controller->restoreLockedFocus(true);  // nothing locked yet
  controller->start();
  controller->setIsEnabled(false);
  controller->restoreLockedFocus(true);
  EXPECT_TRUE(desktop.activations().empty());
}

TEST_F(ControllerFixture, ClickOnTheBackdropRestoresTheLockedWindow) {
  makeAndStart();
  // 0.7 s gives the loop time to show at least one panel.
  advance(0.7);
  ASSERT_FALSE(visiblePanels().empty());
  const auto before = desktop.activations().size();
  desktop.clickPanel(visiblePanels()[0].number);
  // The click handler only posts its work, so the activation appears after runPending.
  sim.loop.runPending();
  EXPECT_EQ(desktop.activations().size(), before + 1);
}

TEST_F(ControllerFixture, FocusWindowListIsCappedAtThirty) {
  // 45 windows go in, but only 30 come back, and the last one added, "Tab 44", is first.
  for (int i = 0; i < 45; ++i) desktop.addWindow(browser, "Tab " + std::to_string(i), Rect{0, 0, 900, 700});
  make();
  controller->reloadFocusWindows();
  ASSERT_EQ(controller->availableFocusWindows().size(), 30u);
  EXPECT_EQ(controller->availableFocusWindows().front().windowTitle, "Tab 44");
}

TEST_F(ControllerFixture, ChoosingAWindowWithTheBackdropOffSwitchesItOnAndLocksIt) {
  store->put("isEnabled", false);
  makeAndStart();
  controller->reloadFocusWindows();
  auto choices = controller->availableFocusWindows();
  // Only an entry from the controller's own list is passed to selectFocusWindow, found by its
  // window id.
  auto it = std::find_if(choices.begin(), choices.end(), [&](const auto& c) { return c.id == page; });
  ASSERT_NE(it, choices.end());
  // Choosing switches the backdrop on, persists isEnabled, pins the window and activates its app.
  // After one pass, panels sit directly below it.
  controller->selectFocusWindow(*it);
  EXPECT_TRUE(controller->isEnabled());
  EXPECT_EQ(store->boolValue("isEnabled"), true);
  EXPECT_EQ(controller->pinnedWindow()->id, page);
  EXPECT_FALSE(controller->pinnedWindowUnavailable());
  EXPECT_EQ(desktop.activations().back(), browser);
  advance(0.1);
  EXPECT_TRUE(panelsDirectlyBelow(page));
}

TEST_F(ControllerFixture, ChoosingAWindowEndsAnUnavailableLock) {
  makeAndStart();
  desktop.setOnScreen(doc, false);
  // With doc off screen, 19 refreshes are enough to mark the pinned window unavailable.
  for (int i = 0; i < 19; ++i) controller->refresh();
  ASSERT_TRUE(controller->pinnedWindowUnavailable());
  const auto before = desktop.activations().size();
  controller->restoreLockedFocus(true);
  EXPECT_EQ(desktop.activations().size(), before) << "an unavailable lock is not restored";

  desktop.setOnScreen(doc, true);
  controller->reloadFocusWindows();
  // choice is a copy, kept so it can be compared after the list has been reloaded.
  const auto choice = controller->availableFocusWindows().at(0);
  // The menu passes an entry of the list it shows; reloading the list while
  // the choice is applied must not pull it away.
  auto reload = controller->changed.connect([&](ControllerProperty p) {
    if (p == ControllerProperty::isEnabled) controller->reloadFocusWindows();
  });
  controller->selectFocusWindow(controller->availableFocusWindows().at(0));
  // The pin still equals the copy even though the handler reloaded the list in the middle of the
  // selection.
  EXPECT_EQ(*controller->pinnedWindow(), choice);
  EXPECT_FALSE(controller->pinnedWindowUnavailable());
  EXPECT_EQ(desktop.activations().size(), before + 1) << "the chosen window is raised at once";
}

TEST_F(ControllerFixture, ChoosingAWindowWhoseAppQuitMarksItUnavailable) {
  makeAndStart();
  controller->reloadFocusWindows();
  const auto choice = controller->availableFocusWindows().at(0);
  // The chosen app's process is gone before the selection, so the controller has no external app,
  // reports noWindow and marks the lock unavailable.
  desktop.terminate(choice.pid);
  controller->selectFocusWindow(choice);
  EXPECT_FALSE(controller->lastExternalApp());
  EXPECT_EQ(controller->backdropStatus(), Status::noWindow);
  EXPECT_TRUE(controller->pinnedWindowUnavailable());
}

TEST_F(ControllerFixture, FocusSessionRunsPausesExactlyAndFinishesWithOneBeep) {
  store->put("isEnabled", false);
  makeAndStart();
  EXPECT_EQ(controller->sessionTimeLabel(), "25:00");
  // A session also switches the backdrop on, which the store had turned off.
  controller->startSession(25);
  EXPECT_TRUE(controller->sessionIsRunning());
  EXPECT_TRUE(controller->isEnabled()) << "a session switches the backdrop on";
  sim.loop.advanceSeconds(10.2);
  controller->pauseSession();
  // 25 minutes is 1500 s. After 10.2 s elapsed, the remaining time reads 1490.
  EXPECT_EQ(controller->sessionRemaining(), 1490);
  EXPECT_FALSE(controller->sessionIsRunning());
  sim.loop.advanceSeconds(100);
  EXPECT_EQ(controller->sessionRemaining(), 1490) << "paused time does not count";

  controller->startSession();
  // suspend jumps the clock an hour ahead, past the session's end. After 0.5 s of loop time the
  // timer has noticed the end.
  sim.loop.suspend(seconds(3600));  // the machine sleeps past the end
  sim.loop.advanceSeconds(0.5);
  EXPECT_EQ(controller->sessionRemaining(), 0);
  EXPECT_EQ(controller->sessionTimeLabel(), "00:00");
  EXPECT_FALSE(controller->sessionIsRunning());
  // Exactly one beep, and five more seconds add none.
  EXPECT_EQ(desktop.beeps(), 1);
  EXPECT_TRUE(controller->isEnabled()) << "the backdrop stays on after the session";
  sim.loop.advanceSeconds(5);
  EXPECT_EQ(desktop.beeps(), 1);

  controller->startSession();
  // A finished session cannot resume; only a new length starts one. resetSession then returns the
  // label to the full 50:00 and stops it.
  EXPECT_FALSE(controller->sessionIsRunning()) << "a finished session does not resume";
  controller->startSession(50);
  controller->resetSession();
  EXPECT_EQ(controller->sessionTimeLabel(), "50:00");
  EXPECT_FALSE(controller->sessionIsRunning());
}

TEST_F(ControllerFixture, SessionLengthsThatCannotBeTimedAreRefused) {
  make();
  for (std::int64_t minutes : {std::int64_t{0}, std::int64_t{-5}, std::numeric_limits<std::int64_t>::max(),
                               std::numeric_limits<std::int64_t>::max() / 60 + 1}) {
    controller->startSession(minutes);
    EXPECT_FALSE(controller->sessionIsRunning()) << minutes;
    EXPECT_EQ(controller->sessionDuration(), 25) << minutes;
  }
  controller->startSession(100);
  // The label is not capped at two minute digits: 100 minutes shows as 100:00.
  EXPECT_EQ(controller->sessionTimeLabel(), "100:00");
}

TEST_F(ControllerFixture, RunningAppsAreRegularNamedOnceAndSortedByLanguage) {
  desktop.addApp("com.example.safari", "safari");
  desktop.addApp("com.example.mail", "Mail");
  desktop.addApp("com.example.zed", "zed");
  // The two zed processes appear once. The accessory-policy app and the app without a bundle id
  // are left out. The app without a name is listed by its bundle id.
  desktop.addApp("com.example.zed", "zed");  // a second process
  desktop.addApp("com.example.agent", "Agent", ActivationPolicy::accessory);
  desktop.addApp(std::nullopt, "Tool");
  desktop.addApp("com.example.nameless", std::nullopt);
  make();
  controller->updateRunningApps();
  std::vector<std::string> names;
  for (const auto& a : controller->runningApps()) names.push_back(a.name);
  // Browser and Editor come from the fixture. com.example.nameless sorts between Browser and
  // Editor, and safari after Mail, so the order ignores letter case, unlike a plain byte
  // comparison.
  EXPECT_EQ(names, (std::vector<std::string>{"Browser", "com.example.nameless", "Editor", "Mail", "safari", "zed"}));
}

TEST_F(ControllerFixture, IgnoringAndCompanions) {
  store->put("isEnabled", false);
  make();
  EXPECT_EQ(controller->currentAppName(), "Current app");
  controller->ignoreCurrentApp();
  EXPECT_EQ(store->writes("ignoredApps"), 0) << "nothing locked yet: nothing to ignore";

  controller->setIgnored("com.example.x", true);
  // Setting the same id twice keeps one entry in the set, yet the store is written on each call.
  controller->setIgnored("com.example.x", true);
  EXPECT_EQ(controller->ignoredApps(), (std::set<std::string>{"com.example.x"}));
  EXPECT_EQ(store->writes("ignoredApps"), 2);
  controller->setIgnored("com.example.absent", false);
  controller->setCompanion("com.example.y", true);
  EXPECT_EQ(store->textListValue("companionApps"), (StringList{"com.example.y"}));

  controller->setIsEnabled(true);
  ASSERT_TRUE(controller->lastExternalApp());
  EXPECT_EQ(controller->currentAppName(), "Editor");
  // ignoreCurrentApp toggles: the first call ignores Editor, and the second call below un-ignores
  // it.
  controller->ignoreCurrentApp();
  EXPECT_TRUE(controller->currentAppIsIgnored());
  EXPECT_EQ(controller->pinnedWindow()->pid, editor) << "ignoring does not release the lock";
  controller->ignoreCurrentApp();
  EXPECT_FALSE(controller->currentAppIsIgnored());
}

TEST_F(ControllerFixture, LaunchAtLoginShowsTheSystemsStateAndWords) {
  makeAndStart();
  // launchAtLogin reflects the status the login-item service reports, not the value requested.
  controller->updateLaunchAtLogin(true);
  EXPECT_TRUE(controller->launchAtLogin());
  EXPECT_FALSE(controller->loginError());
  // After a failed unregistration the app is still registered, and the service's error text is
  // shown.
  sim.loginItems.failNext("Operation not permitted", LoginItemStatus::enabled);
  controller->updateLaunchAtLogin(false);
  EXPECT_TRUE(controller->launchAtLogin()) << "still registered after the failure";
  EXPECT_EQ(controller->loginError(), "Operation not permitted");
  // When approval is pending, the state reads false and the earlier error is cleared.
  sim.loginItems.requireApproval(true);
  controller->updateLaunchAtLogin(true);
  EXPECT_FALSE(controller->launchAtLogin()) << "waiting for the user's approval";
  EXPECT_FALSE(controller->loginError());
}

TEST_F(ControllerFixture, PermissionPromptAndSettingsLink) {
  store->put("isEnabled", false);  // each pass announces "paused" once
  makeAndStart();
  const auto passes = controller->passCount();
  // Asking without a grant runs one extra pass, but access stays off until the user answers.
  controller->askForAccessibility();
  EXPECT_FALSE(controller->hasAccessibility()) << "the user answers the prompt later";
  EXPECT_EQ(controller->passCount(), passes + 1);
  controller->setIsEnabled(true);

  sim.accessibility.grantOnRequest(true);
  controller->askForAccessibility();
  EXPECT_TRUE(controller->hasAccessibility());
  // Both askForAccessibility calls reached the trust request, and only the second one was granted.
  EXPECT_EQ(sim.accessibility.trustRequests(), 2);
  controller->openAccessibilitySettings();
  EXPECT_EQ(desktop.openedURLs(), (std::vector<std::string>{"sim://settings/accessibility"}));

  sim.accessibility.setTrusted(false);
  const int before = count(ControllerProperty::hasAccessibility);
  controller->refresh();
  controller->refresh();
  EXPECT_FALSE(controller->hasAccessibility());
  // Trust is revoked. Two refreshes report the new value, but hasAccessibility is announced only
  // once.
  EXPECT_EQ(count(ControllerProperty::hasAccessibility), before + 1) << "announced only on a change";
}

}  // namespace
}  // namespace nimbra::testing
