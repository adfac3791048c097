/*
 * Tests the controller's compatibility mode, where the backdrop is a panel with holes cut at
 * window rectangles obtained by reads on the "window-geometry" work queue. Each test starts the
 * controller with `startCompatible`, which leaves the first read outstanding. It then alternates
 * controller calls with `answer`, which runs the queued read and then the main-loop work it
 * causes. Because a read stays out until `answer`, tests can change settings, focus or windows
 * mid-read and check that the answer is dropped. Checks cover the holes, the status, the number of
 * reads and passes, and the monitor clock's interval.
 */
#include "ControllerFixture.h"
#include "backends/sim/SimAccessibility.h"

namespace nimbra::testing {
namespace {

using Status = NimbraBackdropStatus;

class CompatibilityPass : public ControllerFixture {
 protected:
  // Looks the queue up by name on every call. Only `answer` checks it for null.
  sim::ManualWorkQueue* reads() { return sim.queues.queue("com.brisval.nimbra.window-geometry"); }

  // The setting is stored before `make`, so the controller sees it when created, and trusting
  // accessibility lets reads start. Unlike `makeAndStart`, which settles, only `runPending` is run
  // here, so the first read is still out afterward.
  void startCompatible() {
    store->put("compatibilityMode", true);
    sim.accessibility.setTrusted(true);
    make();
    controller->start();
    sim.loop.runPending();
  }
  // Lets the outstanding read answer on the main thread.
  void answer() {
    // A failed ASSERT returns only from this helper, and the calling test goes on.
    ASSERT_NE(reads(), nullptr);
    reads()->drain();
    sim.loop.runPending();
  }
  // Looks only at the first visible panel. It is empty when no panel shows or that panel has no
  // cut-out.
  std::vector<Rect> holes() const {
    auto panels = visiblePanels();
    if (panels.empty() || !panels[0].cutout) return {};
    return panels[0].cutout->holes;
  }
};

// Accessibility is never trusted here, so the expected status is needsAccessibility and no read is
// ever submitted.
TEST_F(CompatibilityPass, WithoutPermissionNothingIsDrawnOrRead) {
  store->put("compatibilityMode", true);
  makeAndStart();
  EXPECT_EQ(controller->backdropStatus(), Status::needsAccessibility);
  EXPECT_TRUE(visiblePanels().empty());
  EXPECT_EQ(reads()->submitted(), 0u);
}

TEST_F(CompatibilityPass, OneReadAtATimeAndItsAnswerCutsTheHole) {
  startCompatible();
  // Both refreshes land while `startCompatible`'s read is still out. The expected hole is the
  // fixture's document window, 100,100 800x600.
  controller->refresh();
  controller->refresh();
  EXPECT_EQ(reads()->pending(), 1u) << "a pass during a read starts no second read";
  answer();
  EXPECT_FALSE(controller->geometryInFlight());
  EXPECT_EQ(controller->backdropStatus(), Status::compatibility);
  EXPECT_EQ(holes(), (std::vector<Rect>{Rect{100, 100, 800, 600}}));

  desktop.moveWindow(doc, Rect{300, 200, 800, 600});
  controller->refresh();
  answer();
  EXPECT_EQ(holes(), (std::vector<Rect>{Rect{300, 200, 800, 600}}))
      << "the hole follows the window";
}

TEST_F(CompatibilityPass, StaleAnswersAreDroppedAndClearTheFlag) {
  struct Change {
    const char* name;
    std::function<void(NimbraController&, ControllerFixture&)> apply;
  };
  const std::vector<Change> changes = {
      {"apply settings", [](NimbraController& c, ControllerFixture&) { c.applySettings(); }},
      {"mode left", [](NimbraController& c, ControllerFixture&) { c.setCompatibilityMode(false); }},
      {"backdrop off", [](NimbraController& c, ControllerFixture&) { c.setIsEnabled(false); }},
  };
  startCompatible();
  // Each round first re-enables the backdrop and the mode and settles any old read. It resets the
  // renderer and starts a fresh read, then applies the change while that read is out. The read's
  // answer must then leave the flag cleared and draw no hole.
  for (const auto& change : changes) {
    SCOPED_TRACE(change.name);
    controller->setIsEnabled(true);
    controller->setCompatibilityMode(true);
    answer();  // settle whatever was outstanding
    controller->compatibilityRenderer().reset();
    controller->refresh();
    ASSERT_TRUE(controller->geometryInFlight());
    change.apply(*controller, *this);
    sim.loop.runPending();  // what the change set off, while the read is still out
    reads()->drain();
    sim.loop.runPending();
    EXPECT_FALSE(controller->geometryInFlight());
    EXPECT_TRUE(holes().empty());
  }
}

TEST_F(CompatibilityPass, AnswerAfterTheUserLockedAnotherWindowIsDropped) {
  startCompatible();
  ASSERT_TRUE(controller->geometryInFlight());
  // The user locks the browser's page while the editor's read is out.
  auto choice = *controller->pinnedWindow();
  choice.pid = browser;
  choice.id = page;
  controller->selectFocusWindow(choice);
  sim.loop.runPending();
  answer();
  EXPECT_FALSE(controller->geometryInFlight());
  EXPECT_TRUE(holes().empty());
}

TEST_F(CompatibilityPass, NoFocusedWindowHidesAndSaysSo) {
  startCompatible();
  // Reports the editor as having no focused window before the outstanding read is answered.
  sim.accessibility.setFocusedWindow(editor, std::nullopt);
  answer();
  EXPECT_EQ(controller->backdropStatus(), Status::noWindow);
  EXPECT_TRUE(visiblePanels().empty());
}

TEST_F(CompatibilityPass, CompanionsAreReadOnlyWhileOneIsInFront) {
  const auto a = desktop.addApp("com.example.a", "A");
  const auto b = desktop.addApp("com.example.b", "B");
  // Both windows are added at the back. The first check, with the editor frontmost, expects only
  // the document's hole.
  desktop.addWindowAtBack(a, "A1", Rect{0, 500, 300, 300});
  desktop.addWindowAtBack(b, "B1", Rect{1500, 500, 300, 300});
  store->put("companionApps", StringList{"com.example.a", "com.example.b"});
  startCompatible();
  answer();
  EXPECT_EQ(holes().size(), 1u) << "the locked app in front: no companions";

  // With companion A in front, the expected holes are the locked editor's document first, then A's
  // and B's windows.
  desktop.setFrontmost(a);
  controller->refresh();
  answer();
  const std::vector<Rect> expected{Rect{100, 100, 800, 600}, Rect{0, 500, 300, 300},
                                   Rect{1500, 500, 300, 300}};
  EXPECT_EQ(holes(), expected) << "A and B, in the workspace's order";

  // The answer after this settles any read the change set off, so the one after `refresh` is the
  // read checked.
  controller->setCompanion("com.example.editor", true);
  answer();
  controller->refresh();
  answer();
  EXPECT_EQ(holes(), expected) << "the locked application is never its own companion";
}

TEST_F(CompatibilityPass, WholeAppFocusKeepsEveryWindowOfTheAppClear) {
  // The second editor window is behind the document, and the holes are expected with the
  // document's first.
  const auto second = desktop.addWindowAtBack(editor, "Doc 2", Rect{1000, 100, 400, 300});
  store->put("wholeAppFocus", true);
  startCompatible();
  answer();
  EXPECT_EQ(holes(), (std::vector<Rect>{Rect{100, 100, 800, 600}, Rect{1000, 100, 400, 300}}));
  (void)second;
}

TEST_F(CompatibilityPass, StyleChangedDuringAReadIsDrawnInTheNewStyle) {
  startCompatible();
  // The style changes while `startCompatible`'s read is out, and the answer is expected to draw
  // with a tint and no glass.
  controller->setBackdropMode(BackdropMode::color);
  answer();
  ASSERT_FALSE(visiblePanels().empty());
  EXPECT_FALSE(visiblePanels()[0].style->tint.hidden);
  EXPECT_TRUE(visiblePanels()[0].style->glass.hidden);
}

// A desktop that announces window changes needs the 30 Hz clock only while
// windows change; in between, a slow safety pass still runs.
TEST_F(CompatibilityPass, AnnouncedChangesKeepTheClockFastUntilAQuietSecond) {
  const Duration fast = seconds(1.0 / 30);
  const Duration slow = NimbraController::kRestingPassInterval;
  desktop.setAnnouncesWindowChanges(true);
  startCompatible();
  // At 1/30 s per pass, half a second gives 15 passes. After 0.6 s more, 1.1 s have passed without
  // a change.
  EXPECT_EQ(passesIn(0.5), 15u) << "the mode starts fast";
  passesIn(0.6);
  EXPECT_EQ(monitorClock(), slow) << "slow after a quiet second";
  // Two passes in 4 s at the resting interval, and the answer after that settles the read left
  // out.
  EXPECT_EQ(passesIn(4.0), 2u);
  answer();

  auto passes = controller->passCount();
  desktop.moveWindow(doc, Rect{300, 200, 800, 600});
  sim.loop.runPending();
  EXPECT_EQ(controller->passCount() - passes, 1u) << "the first move is followed at once";
  EXPECT_EQ(monitorClock(), fast);
  answer();
  EXPECT_EQ(holes(), (std::vector<Rect>{Rect{300, 200, 800, 600}}));

  passes = controller->passCount();
  desktop.moveWindow(doc, Rect{400, 250, 800, 600});
  sim.loop.runPending();
  // The second move comes before a frame has passed since the first move's pass, so it is held
  // until kFrameInterval ends.
  EXPECT_EQ(controller->passCount(), passes) << "a second move in the same frame waits for its end";
  sim.loop.advance(NimbraController::kFrameInterval);
  EXPECT_EQ(controller->passCount(), passes + 1) << "one pass at the end of the frame";
  answer();
  EXPECT_EQ(holes(), (std::vector<Rect>{Rect{400, 250, 800, 600}})) << "within one frame";
  EXPECT_EQ(monitorClock(), fast) << "each change restarts the quiet second";

  // After 1.1 s without a change the clock is slow again. Turning the mode off and on restarts the
  // fast rate.
  passesIn(1.1);
  EXPECT_EQ(monitorClock(), slow) << "slow again after a quiet second";
  controller->setCompatibilityMode(false);
  controller->setCompatibilityMode(true);
  EXPECT_EQ(passesIn(0.5), 15u) << "switching the mode on starts fast";
}

// Only a drawn cut-out follows window changes: the stationary panels cover
// whole screens, and a backdrop that is off draws nothing.
TEST_F(CompatibilityPass, WindowChangesAreIgnoredWithoutACutOutToFollow) {
  const std::vector<std::pair<const char*, std::function<void(NimbraController&)>>> cases = {
      {"stationary mode", [](NimbraController& c) { c.setCompatibilityMode(false); }},
      {"backdrop off", [](NimbraController& c) { c.setIsEnabled(false); }},
  };
  desktop.setAnnouncesWindowChanges(true);
  startCompatible();
  for (const auto& [name, apply] : cases) {
    SCOPED_TRACE(name);
    controller->setIsEnabled(true);
    controller->setCompatibilityMode(true);
    apply(*controller);
    // Lets any fast period end first, so the move is measured against a clock that has settled.
    passesIn(1.1);
    const Duration clock = monitorClock();
    const auto passes = controller->passCount();
    desktop.moveWindow(doc, Rect{300, 200, 800, 600});
    sim.loop.runPending();
    EXPECT_EQ(controller->passCount(), passes);
    EXPECT_EQ(monitorClock(), clock);
  }
}

// A move announced while a read is out may come after the read looked: it
// is read again within a frame of the answer, not a tick later.
TEST_F(CompatibilityPass, AMoveDuringAReadIsReadAgainAfterIt) {
  desktop.setAnnouncesWindowChanges(true);
  startCompatible();
  // The answers before and after the 1.2 s settle the outstanding reads, so the clock is at its
  // resting interval when the first move comes.
  answer();
  passesIn(1.2);
  answer();
  ASSERT_EQ(monitorClock(), NimbraController::kRestingPassInterval);

  desktop.moveWindow(doc, Rect{300, 200, 800, 600});
  sim.loop.runPending();
  ASSERT_TRUE(controller->geometryInFlight());
  const auto submitted = reads()->submitted();
  sim.loop.advance(std::chrono::milliseconds(20));
  desktop.moveWindow(doc, Rect{500, 300, 800, 600});
  sim.loop.runPending();
  EXPECT_EQ(reads()->submitted(), submitted) << "one read at a time";
  // Past the clock's next tick, which finds the read still out.
  sim.loop.advance(std::chrono::milliseconds(14));
  answer();
  sim.loop.advance(NimbraController::kFrameInterval);
  EXPECT_EQ(reads()->submitted(), submitted + 1) << "read again within a frame of the answer";
  answer();
  EXPECT_EQ(holes(), (std::vector<Rect>{Rect{500, 300, 800, 600}}));
}

// With a desktop that announces its changes, a still desktop costs a safety
// pass every two seconds and nothing else, in both modes, with the backdrop
// on and off; a polled one keeps its rates.
TEST_F(ControllerFixture, AStillDesktopWakesTheProgramOnlyForTheSafetyPass) {
  // Runs on the plain fixture but builds a separate SimPlatform for each case, so the wake-up
  // counts of earlier cases do not carry over.
  struct Case {
    const char* name;
    bool announces, compatibility, enabled;
    std::uint64_t atMost;  // wake-ups in a minute
  };
  // One safety pass every two seconds is 30 in a minute, and 31 wake-ups are allowed. A polled
  // desktop must wake between 300 and 400 times.
  const std::vector<Case> cases = {
      {"stationary", true, false, true, 31},
      {"compatibility", true, true, true, 31},
      {"backdrop off", true, false, false, 31},
      {"polled stationary", false, false, true, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::SimPlatform quiet;
    auto& d = quiet.desktop;
    d.setAnnouncesWindowChanges(c.announces);
    d.addOwnApp();
    const auto app = d.addApp("com.example.editor", "Editor");
    d.addWindow(app, "Doc", Rect{100, 100, 800, 600});
    d.setFrontmost(app);
    quiet.accessibility.setTrusted(true);
    // Written before `create`, so the controller starts with these values.
    auto settings = quiet.settings.store("com.brisval.nimbra");
    settings->put("compatibilityMode", c.compatibility);
    settings->put("isEnabled", c.enabled);
    auto still = NimbraController::create(quiet.platform(), ControllerOptions::defaults());
    still->start();
    quiet.settle();
    // Five seconds let the startup passes finish and the clock settle before counting begins.
    quiet.loop.advanceSeconds(5);  // the backdrop settles
    quiet.settle();
    const auto before = quiet.loop.wakeUps();
    const auto passes = still->passCount();
    quiet.loop.advanceSeconds(60);
    const auto wakeUps = quiet.loop.wakeUps() - before;
    EXPECT_LE(wakeUps, c.atMost);
    if (c.announces) {
      // At least 29 of the roughly 30 safety passes must still run.
      EXPECT_GE(still->passCount() - passes, 29u) << "the safety pass still runs";
    } else {
      EXPECT_GE(wakeUps, 300u) << "a desktop that announces nothing is still polled";
    }
  }
}

}  // namespace
}  // namespace nimbra::testing
