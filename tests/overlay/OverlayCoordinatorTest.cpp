/*
 * Drives OverlayCoordinator against a simulated desktop and main loop whose clock advances only
 * when told to. An update(anchor, config) creates one panel per usable screen, styles the panels
 * and orders them directly below the anchor, reporting applying. After kVerificationDelay, one
 * window-list read reports the outcome through the status callback. The fixture records every
 * reported status and sums order and restyle counts over the live panels, so each test checks
 * exactly which work a call caused. Later tests cover the back-off after a failed placement, what
 * ends it and what must not, stale checks, and callbacks or deferred work that outlive the
 * coordinator.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "overlay/OverlayCoordinator.h"
#include "overlay/UnmappingHost.h"
#include "backends/sim/SimDesktop.h"
#include "backends/sim/SimMainLoop.h"

namespace nimbra {
namespace {

using S = NimbraBackdropStatus;
using Statuses = std::vector<S>;

// Only frost and mode vary, so style(0.8) differs from style() and counts as a changed
// configuration, while two calls with equal arguments compare equal.
BackdropConfiguration style(double frost = 0.5, BackdropMode mode = BackdropMode::hybrid) {
  return BackdropConfiguration(mode, "#B99F84", 0.35, frost, FrostTone::automatic,
                               GlassDepth::frosted);
}

class OverlayCoordinatorTest : public ::testing::Test {
 public:
  OverlayCoordinatorTest() {
    // Statuses are kept in order and compared as whole sequences, so tests clear the vector
    // between phases.
    coordinator.setOnStatus([this](S s) { statuses.push_back(s); });
  }

  // Numbers of the live panels, in creation (screen) order.
  std::vector<WindowNumber> panelNumbers() const {
    std::vector<WindowNumber> out;
    for (const auto& p : desktop.livePanels()) out.push_back(p.number);
    return out;
  }
  // Counts live panels only: after a screen change closes panels, their counts drop out of the
  // totals.
  int totalOrders() const {
    int n = 0;
    for (const auto& p : desktop.livePanels()) n += p.orderCount;
    return n;
  }
  int totalRestyles() const {
    int n = 0;
    for (const auto& p : desktop.livePanels()) n += p.styleCount;
    return n;
  }
  bool anyPanelVisible() const {
    for (const auto& p : desktop.livePanels()) {
      if (p.visible) return true;
    }
    return false;
  }
  // Places the backdrop below `anchor` and lets the check pass.
  void placeBelow(WindowNumber anchor, const BackdropConfiguration& config = style()) {
    // Advancing exactly kVerificationDelay is enough to run the scheduled check, as the first test
    // shows to the nanosecond.
    coordinator.update(anchor, config);
    loop.advance(OverlayCoordinator::kVerificationDelay);
  }
  // A placement below `anchor` whose check fails; returns the failure.
  void failBelow(WindowNumber anchor, const BackdropConfiguration& config = style()) {
    // With ordering ignored the panels stay in front of the anchor, so the check reports
    // orderingUnavailable and a back-off starts. The flag is restored before returning so later
    // orders behave normally. A failed ASSERT here returns only from this helper.
    desktop.ignoreOrdering(true);
    placeBelow(anchor, config);
    desktop.ignoreOrdering(false);
    ASSERT_EQ(statuses.back(), S::orderingUnavailable);
    statuses.clear();
  }

  // Declaration order matters: desktop is built from loop, the windows exist before the
  // coordinator, and the coordinator is destroyed first, before the desktop and loop it refers to.
  sim::SimMainLoop loop;
  sim::SimDesktop desktop{loop};
  ProcessID editor = desktop.addApp("com.example.editor", "Editor");
  ProcessID browser = desktop.addApp("com.example.browser", "Browser");
  // page is added before doc, and each new window goes in front, so the initial stack is doc, then
  // page.
  WindowNumber page = desktop.addWindow(browser, "Page", Rect{0, 0, 1200, 900});
  WindowNumber doc = desktop.addWindow(editor, "Doc", Rect{100, 100, 800, 600});
  // The coordinator reads look through a lambda on each call, so tests that change look affect the
  // next update.
  StyleContext look{AppearanceName::aqua, NimbraAppearanceMode::automatic};
  int clicks = 0;
  Statuses statuses;
  OverlayCoordinator coordinator{
      desktop, desktop, desktop, loop, [this] { return look; }, [this] { ++clicks; }};
};

TEST_F(OverlayCoordinatorTest, OrdersOnePanelPerScreenBelowTheAnchorThenVerifies) {
  // The second screen lies left of the primary, at negative x.
  desktop.setScreens({{Rect{0, 0, 1920, 1080}, {}}, {Rect{-1440, 0, 1440, 900}, {}}}, false);
  coordinator.update(doc, style());

  const auto panels = desktop.livePanels();
  ASSERT_EQ(panels.size(), 2u);
  // Titles end in the frame's origin, for example -1440_0 for the second screen.
  EXPECT_EQ(panels[0].spec.title, "BRISVAL_NIMBRA_BACKDROP_0_0");
  EXPECT_EQ(panels[1].spec.title, "BRISVAL_NIMBRA_BACKDROP_-1440_0");
  EXPECT_EQ(panels[1].spec.frame, (Rect{-1440, 0, 1440, 900}));
  for (const auto& p : panels) {
    EXPECT_EQ(p.spec.level, PanelLevel::normal);
    EXPECT_FALSE(p.spec.ignoresMouse);
    EXPECT_EQ(p.styleCount, 1);
    EXPECT_EQ(p.orderCount, 1);
    EXPECT_TRUE(p.visible);
  }
  // Each panel is inserted directly below the anchor, so the one ordered later sits above the one
  // ordered earlier.
  EXPECT_EQ(desktop.stackingOrder(),
            (std::vector<WindowNumber>{doc, panels[1].number, panels[0].number, page}))
      << "each panel goes directly below the anchor, in list order";
  EXPECT_EQ(statuses, Statuses{S::applying});

  // The check runs 0.075 s later, not before, and reads the list once.
  const auto reads = desktop.windowListReads();
  // One nanosecond short of the delay, the check has neither reported nor read the window list.
  loop.advance(OverlayCoordinator::kVerificationDelay - std::chrono::nanoseconds(1));
  EXPECT_EQ(statuses, Statuses{S::applying});
  EXPECT_EQ(desktop.windowListReads(), reads);
  loop.advance(std::chrono::nanoseconds(1));
  EXPECT_EQ(statuses, (Statuses{S::applying, S::active}));
  EXPECT_EQ(desktop.windowListReads(), reads + 1);
  EXPECT_FALSE(coordinator.verificationPending());
}

TEST_F(OverlayCoordinatorTest, ClickOnThePanelReachesTheOwner) {
  placeBelow(doc);
  desktop.clickPanel(panelNumbers().at(0));
  loop.runPending();
  EXPECT_EQ(clicks, 1);
}

TEST_F(OverlayCoordinatorTest, RepeatedUpdateWithSameAnchorAndStyleDoesNothing) {
  placeBelow(doc);
  statuses.clear();
  const auto orders = totalOrders();
  const auto restyles = totalRestyles();
  const auto reads = desktop.windowListReads();

  coordinator.update(doc, style());
  loop.advanceSeconds(1);
  EXPECT_EQ(totalOrders(), orders);
  EXPECT_EQ(totalRestyles(), restyles);
  EXPECT_EQ(desktop.windowListReads(), reads);
  EXPECT_TRUE(statuses.empty());
  // panels() lists every panel the desktop ever made, so a size of 1 shows nothing was rebuilt.
  EXPECT_EQ(desktop.panels().size(), 1u) << "no new panels";
}

TEST_F(OverlayCoordinatorTest, ChangedStyleRestylesWithoutReordering) {
  placeBelow(doc);
  statuses.clear();
  const auto orders = totalOrders();

  // A changed configuration, a changed effective appearance and a changed appearance mode each
  // cause exactly one restyle and no ordering.
  coordinator.update(doc, style(0.8));
  EXPECT_EQ(totalRestyles(), 2);
  look.effectiveAppearance = AppearanceName::darkAqua;  // the desktop turns dark
  coordinator.update(doc, style(0.8));
  EXPECT_EQ(totalRestyles(), 3);
  EXPECT_DOUBLE_EQ(desktop.livePanels()[0].style->mist.color.red, 0.09);
  look.mode = NimbraAppearanceMode::light;
  coordinator.update(doc, style(0.8));
  EXPECT_EQ(totalRestyles(), 4);

  EXPECT_EQ(totalOrders(), orders);
  loop.advanceSeconds(1);
  EXPECT_TRUE(statuses.empty());
}

TEST_F(OverlayCoordinatorTest, PanelTakenOffScreenIsOrderedAgain) {
  placeBelow(doc);
  statuses.clear();
  // hide takes the panels off screen but keeps their style: the next update orders again without
  // restyling and schedules a fresh check.
  coordinator.hide();
  EXPECT_FALSE(anyPanelVisible());

  coordinator.update(doc, style());
  EXPECT_TRUE(anyPanelVisible());
  EXPECT_EQ(totalOrders(), 2);
  EXPECT_EQ(totalRestyles(), 1) << "hiding keeps the style";
  loop.advance(OverlayCoordinator::kVerificationDelay);
  EXPECT_EQ(statuses, (Statuses{S::applying, S::active}));
}

TEST_F(OverlayCoordinatorTest, RetryPlacementHidesAndStartsAfresh) {
  placeBelow(doc);
  statuses.clear();
  // retryPlacement hides without a status and forgets the applied style, so the next update both
  // restyles and orders.
  coordinator.retryPlacement();
  EXPECT_FALSE(anyPanelVisible());
  EXPECT_TRUE(statuses.empty());

  coordinator.update(doc, style());
  EXPECT_EQ(totalRestyles(), 2) << "the style is applied again";
  EXPECT_EQ(totalOrders(), 2);
  EXPECT_EQ(statuses, Statuses{S::applying});
}

TEST_F(OverlayCoordinatorTest, PanelThatWentMissingIsOrderedAgain) {
  // UnmappingHost wraps the desktop as the coordinator's second argument, and unmapLast makes a
  // panel vanish behind the coordinator's back. The next identical update notices this and orders
  // again.
  UnmappingHost host(desktop);
  OverlayCoordinator c{desktop, host, desktop, loop, [this] { return look; }, [] {}};
  c.setOnStatus([this](S s) { statuses.push_back(s); });
  c.update(doc, style());
  loop.advance(OverlayCoordinator::kVerificationDelay);
  statuses.clear();

  host.unmapLast();
  c.update(doc, style());
  EXPECT_EQ(totalOrders(), 2);
  EXPECT_EQ(statuses, Statuses{S::applying});
}

TEST_F(OverlayCoordinatorTest, RequestReorderOrdersAgainOnTheNextUpdate) {
  placeBelow(doc);
  statuses.clear();
  // requestReorder only marks the placement as stale: nothing moves until the following update.
  desktop.pushPanelsToBack();  // the window manager moved them behind our back
  coordinator.requestReorder();
  EXPECT_TRUE(anyPanelVisible()) << "the panels stay until the next update";

  coordinator.update(doc, style());
  EXPECT_EQ(totalOrders(), 2);
  EXPECT_EQ(desktop.stackingOrder(), (std::vector<WindowNumber>{doc, panelNumbers()[0], page}));
  loop.advance(OverlayCoordinator::kVerificationDelay);
  EXPECT_EQ(statuses, (Statuses{S::applying, S::active}));
}

TEST_F(OverlayCoordinatorTest, StyleBeforeAnyPanelIsNotRemembered) {
  // With no panels yet, updateStyle stores nothing, so the first update styles once with 0.9,
  // which here gives a glass alpha of 1. Once a panel exists, updateStyle restyles it and records
  // the signature, so a matching update adds no restyle.
  coordinator.updateStyle(style(0.9));
  EXPECT_TRUE(desktop.panels().empty());

  coordinator.update(doc, style(0.9));
  ASSERT_EQ(desktop.livePanels().size(), 1u);
  EXPECT_EQ(desktop.livePanels()[0].styleCount, 1);
  EXPECT_DOUBLE_EQ(desktop.livePanels()[0].style->glass.alpha, 1);

  coordinator.updateStyle(style(0.2));
  EXPECT_EQ(desktop.livePanels()[0].styleCount, 2);
  coordinator.update(doc, style(0.2));
  EXPECT_EQ(desktop.livePanels()[0].styleCount, 2) << "updateStyle stored the signature";
}

TEST_F(OverlayCoordinatorTest, AnchorBelowOneHidesWithoutStatus) {
  // Anchors 0 and -3 both hide silently. The loop places the backdrop again first, so each value
  // starts from a visible panel.
  for (WindowNumber anchor : {WindowNumber{0}, WindowNumber{-3}}) {
    placeBelow(doc);
    statuses.clear();
    coordinator.update(anchor, style());
    EXPECT_FALSE(anyPanelVisible());
    EXPECT_TRUE(statuses.empty());
  }
}

TEST_F(OverlayCoordinatorTest, RefusedOrderingFailsTakesPanelsOffAndBacksOff) {
  // A refused order is reported as unverified at t = 0.075, with panels hidden and lastAnchorID
  // reset to 0. The back-off then runs from t = 0.075 to 2.575, and an update for the same anchor
  // and style inside it reports orderingUnavailable without ordering.
  desktop.refuseOrdering(true);
  coordinator.update(doc, style());
  loop.advance(OverlayCoordinator::kVerificationDelay);  // t = 0.075
  EXPECT_EQ(statuses, (Statuses{S::applying, S::unverified}));
  EXPECT_FALSE(anyPanelVisible());
  EXPECT_EQ(coordinator.lastAnchorID(), 0);

  // Even once the window server would accept, the same anchor in the same
  // style is left alone for 2.5 s: reported, not retried.
  desktop.refuseOrdering(false);
  statuses.clear();
  loop.advance(OverlayCoordinator::kBackOff - std::chrono::nanoseconds(1));
  coordinator.update(doc, style());
  EXPECT_EQ(statuses, Statuses{S::orderingUnavailable});
  EXPECT_EQ(totalOrders(), 0);
  EXPECT_FALSE(anyPanelVisible());

  statuses.clear();
  loop.advance(std::chrono::nanoseconds(1));  // t = 2.575: the back-off is over
  coordinator.update(doc, style());
  loop.advance(OverlayCoordinator::kVerificationDelay);
  EXPECT_EQ(statuses, (Statuses{S::applying, S::active}));
  EXPECT_TRUE(anyPanelVisible());
}

// Each ender changes the anchor, the configuration or the look through references, or calls the
// coordinator, so the test's next update sees the change.
struct BackOffEnder {
  const char* name;
  std::function<void(OverlayCoordinatorTest&, OverlayCoordinator&, WindowNumber& anchor,
                     BackdropConfiguration& config, StyleContext& look)>
      end;
};

void PrintTo(const BackOffEnder& e, std::ostream* os) { *os << e.name; }

class OverlayBackOffTest : public OverlayCoordinatorTest,
                           public ::testing::WithParamInterface<BackOffEnder> {};

// After any ender, the very next update must order at once. Index 1 of the stacking order is the
// slot directly below the front window, where the anchor sits.
TEST_P(OverlayBackOffTest, BackOffEndsAtOnce) {
  failBelow(doc);
  EXPECT_FALSE(anyPanelVisible());

  WindowNumber anchor = doc;
  BackdropConfiguration config = style();
  GetParam().end(*this, coordinator, anchor, config, look);
  statuses.clear();
  coordinator.update(anchor, config);
  EXPECT_EQ(statuses, Statuses{S::applying});
  EXPECT_TRUE(anyPanelVisible());
  EXPECT_EQ(desktop.stackingOrder()[1], panelNumbers().at(0));
  loop.advance(OverlayCoordinator::kVerificationDelay);
  EXPECT_EQ(statuses, (Statuses{S::applying, S::active}));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, OverlayBackOffTest,
    ::testing::Values(
        BackOffEnder{"AnotherAnchor",
                     [](auto& t, auto&, WindowNumber& anchor, auto&, auto&) {
                       anchor = t.desktop.addWindow(t.editor, "Other", Rect{0, 0, 700, 500});
                     }},
        BackOffEnder{"ChangedConfiguration", [](auto&, auto&, auto&, BackdropConfiguration& config,
                                                auto&) { config = style(0.7); }},
        BackOffEnder{
            "ChangedAppearance",
            [](auto&, auto&, auto&, auto&, StyleContext& look) { look.mode = NimbraAppearanceMode::dark; }},
        BackOffEnder{"RetryPlacement",
                     [](auto&, OverlayCoordinator& c, auto&, auto&, auto&) { c.retryPlacement(); }},
        BackOffEnder{"RebuildScreens", [](auto&, OverlayCoordinator& c, auto&, auto&,
                                          auto&) { c.rebuildScreens(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The back-off is tied to the rejected anchor: switching to another anchor drops it, so returning
// to doc orders again immediately.
TEST_F(OverlayCoordinatorTest, BackOffHoldsForTheRejectedAnchorOnly) {
  const WindowNumber other = desktop.addWindow(editor, "Other", Rect{0, 0, 700, 500});
  failBelow(doc);
  coordinator.update(other, style());
  EXPECT_EQ(statuses, Statuses{S::applying});
  // Going back to the first anchor: the back-off was dropped with the switch.
  statuses.clear();
  coordinator.update(doc, style());
  EXPECT_EQ(statuses, Statuses{S::applying});
}

TEST_F(OverlayCoordinatorTest, HidingAndReorderingKeepTheBackOff) {
  // The controller hides the backdrop on many paths; none of them may end a
  // back-off and start a fight with the window server.
  failBelow(doc);
  // Hiding, a below-one anchor and a reorder request all leave the back-off in place, and the
  // later update for doc still orders nothing.
  coordinator.hide();
  coordinator.update(0, style());
  coordinator.requestReorder();
  const int orders = totalOrders();
  coordinator.update(doc, style());
  EXPECT_EQ(statuses, Statuses{S::orderingUnavailable});
  EXPECT_EQ(totalOrders(), orders);
}

// The first report replaces the callback from inside itself, and the second destroys the
// coordinator from inside the callback. After that, advancing the clock must call nothing, so
// calls stays at 1.
TEST_F(OverlayCoordinatorTest, StatusCallbackMayReplaceItselfOrEndTheCoordinator) {
  auto owned = std::make_unique<OverlayCoordinator>(desktop, desktop, desktop, loop,
                                                    [this] { return look; }, [] {});
  int calls = 0;
  owned->setOnStatus([&](S) {
    ++calls;
    owned->setOnStatus([&](S) { owned.reset(); });
  });
  owned->update(doc, style());  // the first report swaps the callback
  EXPECT_EQ(calls, 1);
  owned->requestReorder();
  owned->update(doc, style());  // the second report ends the coordinator
  EXPECT_EQ(owned, nullptr);
  loop.advanceSeconds(1);  // no check runs for a coordinator that is gone
  EXPECT_EQ(calls, 1);
}

// A desktop that reports its windows asynchronously may not list a panel at
// the first check: it is looked for once more, then given up on.
TEST_F(OverlayCoordinatorTest, WhereTheDesktopListsPanelsLateAMissingPanelIsLookedForOnceMore) {
  // With listsPanelsLate, a first check that finds no panel defers judgement to a second check one
  // delay later. A panel never listed is reported unverified after the second look, and hidden.
  PanelCapabilities late;
  late.listsPanelsLate = true;
  desktop.setCapabilities(late);

  desktop.hidePanelsFromList(true);
  coordinator.update(doc, style());
  loop.advance(OverlayCoordinator::kVerificationDelay);
  EXPECT_EQ(statuses, (Statuses{S::applying})) << "not judged yet";
  desktop.hidePanelsFromList(false);
  loop.advance(OverlayCoordinator::kVerificationDelay);
  EXPECT_EQ(statuses, (Statuses{S::applying, S::active}));

  // Never listed: unverified after the second look, as elsewhere after one.
  coordinator.hide();
  statuses.clear();
  desktop.hidePanelsFromList(true);
  coordinator.update(page, style());
  // Two delays cover the first check and the deferred second one.
  loop.advance(OverlayCoordinator::kVerificationDelay * 2);
  EXPECT_EQ(statuses, (Statuses{S::applying, S::unverified}));
  EXPECT_FALSE(anyPanelVisible());
}

TEST_F(OverlayCoordinatorTest, FailedChecksReportTheirCause) {
  struct Case {
    const char* name;
    std::function<void()> beforeOrdering;
    std::function<void()> beforeCheck;
    S expected;
  };
  // Each case hooks in before the update and before the check. Afterwards the flags are reset and
  // retryPlacement ends any back-off, so the next case starts afresh.
  const auto nothing = [] {};
  const Case cases[] = {
      {"panels missing from the list", [&] { desktop.hidePanelsFromList(true); }, nothing,
       S::unverified},
      {"panels put in front of the anchor", [&] { desktop.ignoreOrdering(true); }, nothing,
       S::orderingUnavailable},
      // doc, page, panel: another application's window now lies in the gap.
      {"foreign window in the gap", nothing, [&] { desktop.pushPanelsToBack(); },
       S::orderingUnavailable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    statuses.clear();
    c.beforeOrdering();
    coordinator.update(doc, style());
    c.beforeCheck();
    loop.advance(OverlayCoordinator::kVerificationDelay);
    EXPECT_EQ(statuses, (Statuses{S::applying, c.expected}));
    EXPECT_FALSE(anyPanelVisible()) << "a failed placement is taken off screen";
    desktop.hidePanelsFromList(false);
    desktop.ignoreOrdering(false);
    coordinator.retryPlacement();
  }
}

TEST_F(OverlayCoordinatorTest, WindowOfTheAnchorsAppInTheGapPasses) {
  // With page gone, pushing the panels back leaves only the editor's own Inspector between doc and
  // the panel, which the check tolerates.
  desktop.removeWindow(page);
  desktop.addWindowAtBack(editor, "Inspector", Rect{0, 0, 300, 200});
  coordinator.update(doc, style());
  desktop.pushPanelsToBack();  // doc, inspector, panel
  loop.advance(OverlayCoordinator::kVerificationDelay);
  EXPECT_EQ(statuses, (Statuses{S::applying, S::active}));
}

TEST_F(OverlayCoordinatorTest, VanishedAnchorHidesAndReportsNoWindow) {
  // The anchor disappears before the check runs, which gives noWindow and hides the panels. No
  // back-off follows, so a new anchor orders at once.
  coordinator.update(doc, style());
  desktop.removeWindow(doc);
  loop.advance(OverlayCoordinator::kVerificationDelay);
  EXPECT_EQ(statuses, (Statuses{S::applying, S::noWindow}));
  EXPECT_FALSE(anyPanelVisible());
  // Not a rejection: a new anchor is ordered at once, and so is the old
  // number should it come back.
  statuses.clear();
  coordinator.update(page, style());
  EXPECT_EQ(statuses, Statuses{S::applying});
}

TEST_F(OverlayCoordinatorTest, NoUsableScreenHidesAndReportsNoWindow) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  placeBelow(doc);
  statuses.clear();
  // A zero-size screen and one with a NaN origin are both unusable; with none left, update reports
  // noWindow at once, with no check. An empty screen list does the same.
  desktop.setScreens({{Rect{0, 0, 0, 0}, {}}, {Rect{nan, 0, 1920, 1080}, {}}}, false);
  coordinator.update(doc, style());
  EXPECT_EQ(statuses, Statuses{S::noWindow});
  EXPECT_FALSE(anyPanelVisible());

  statuses.clear();
  desktop.setScreens({}, false);
  coordinator.update(doc, style());
  EXPECT_EQ(statuses, Statuses{S::noWindow});
}

TEST_F(OverlayCoordinatorTest, ScreenChangeBuildsNewPanelsOnTheNextUpdate) {
  placeBelow(doc);
  const auto first = panelNumbers();
  ASSERT_EQ(first.size(), 1u);
  statuses.clear();

  // The screen change is picked up by the next update: the old panel is closed, and two new panels
  // are made and styled.
  desktop.setScreens({{Rect{0, 0, 1920, 1080}, {}}, {Rect{1920, 0, 1280, 1024}, {}}}, false);
  coordinator.update(doc, style());
  auto now = panelNumbers();
  ASSERT_EQ(now.size(), 2u);
  EXPECT_NE(now[0], first[0]) << "the old panel was closed";
  EXPECT_EQ(totalRestyles(), 2) << "the new panels are styled";
  loop.advance(OverlayCoordinator::kVerificationDelay);
  EXPECT_EQ(statuses, (Statuses{S::applying, S::active}));

  // Moving a screen counts as a change; unusable screens are dropped.
  desktop.setScreens(
      {{Rect{0, 0, 1920, 1080}, {}}, {Rect{0, 0, 0, 900}, {}}, {Rect{-1280, 0, 1280, 1024}, {}}},
      false);
  // The zero-width screen is dropped, leaving two panels, the second at -1280.
  coordinator.update(doc, style());
  now = panelNumbers();
  ASSERT_EQ(now.size(), 2u);
  EXPECT_EQ(desktop.livePanels()[1].spec.title, "BRISVAL_NIMBRA_BACKDROP_-1280_0");
}

TEST_F(OverlayCoordinatorTest, StaleOrCancelledChecksDoNothing) {
  const WindowNumber other = desktop.addWindow(editor, "Other", Rect{0, 0, 700, 500});
  // The check for doc, still pending at t = 0.05, is superseded by the update for other, so only
  // one outcome is reported.
  coordinator.update(doc, style());
  loop.advanceSeconds(0.05);
  coordinator.update(other, style());
  loop.advanceSeconds(1);
  EXPECT_EQ(statuses, (Statuses{S::applying, S::applying, S::active}))
      << "only the check for the current anchor reports";

  statuses.clear();
  // This update schedules a check, and hide cancels it, leaving nothing queued on the loop.
  coordinator.requestReorder();
  coordinator.update(other, style());
  coordinator.hide();
  EXPECT_FALSE(coordinator.verificationPending());
  EXPECT_EQ(loop.pendingCount(), 0u) << "hiding cancels the check";
  loop.advanceSeconds(1);
  EXPECT_EQ(statuses, Statuses{S::applying});
}

// The coordinator is destroyed with its check scheduled and a click queued. Only the applying
// report arrives, the click never reaches the callback, and its panels are closed.
TEST(OverlayCoordinatorLifetime, PendingCheckAndQueuedClickOutliveTheCoordinatorSafely) {
  sim::SimMainLoop loop;
  sim::SimDesktop desktop{loop};
  const auto app = desktop.addApp("com.example.editor", "Editor");
  const auto doc = desktop.addWindow(app, "Doc", Rect{100, 100, 800, 600});
  int clicks = 0;
  int reports = 0;
  {
    OverlayCoordinator coordinator{
        desktop, desktop, desktop, loop, [] { return StyleContext{}; }, [&] { ++clicks; }};
    coordinator.setOnStatus([&](S) { ++reports; });
    coordinator.update(doc, style());
    desktop.clickPanel(desktop.livePanels().at(0).number);  // queued, not yet delivered
  }
  loop.advanceSeconds(1);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(desktop.livePanels().empty()) << "the panels closed with their owner";
}

}  // namespace
}  // namespace nimbra
