/*
 * Tests of the simulated desktop. The fixture builds a SimMainLoop, a SimDesktop over it, and two
 * applications with one window each. Each test then drives the desktop through activation, panel
 * ordering, clicks and termination, and reads back the stacking order, the window list and the
 * recorded calls. Observer calls and panel clicks are posted to the loop rather than made at once,
 * so tests call runPending before counting them. SimAccessibility reads through the same desktop,
 * while SimHotkeys and SimLoginItems are tested on their own.
 */
#include "backends/sim/SimDesktop.h"

#include <gtest/gtest.h>

#include "backends/sim/SimAccessibility.h"
#include "backends/sim/SimMainLoop.h"
#include "backends/sim/SimServices.h"

namespace nimbra::sim {
namespace {

// Members are built in declaration order, so the loop exists before the desktop that takes it. The
// browser's window is added last and is listed first, as the next test expects.
class SimDesktopTest : public ::testing::Test {
 protected:
  SimMainLoop loop;
  SimDesktop desktop{loop};
  ProcessID editor = desktop.addApp("com.example.editor", "Editor");
  ProcessID browser = desktop.addApp("com.example.browser", "Browser");
  WindowNumber doc = desktop.addWindow(editor, "Doc", Rect{100, 100, 800, 600});
  WindowNumber page = desktop.addWindow(browser, "Page", Rect{0, 0, 1200, 900});
};

// Record fields are variants, so std::get<double> reads the numeric ones. A field holding another
// alternative would throw std::bad_variant_access and fail the test.
TEST_F(SimDesktopTest, ListsWindowsFrontToBackWithTheirFields) {
  const auto list = desktop.onScreenWindows();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(std::get<double>(list[0].number), static_cast<double>(page));
  EXPECT_EQ(std::get<double>(list[1].ownerPID), static_cast<double>(editor));
  EXPECT_EQ(std::get<std::string>(list[1].name), "Doc");
  ASSERT_TRUE(list[1].bounds);
  EXPECT_EQ(std::get<double>(list[1].bounds->width), 800.0);
}

// Only restacks the desktop did on its own count. The panel's orderBelow and orderFront add
// nothing. pushPanelsToBack adds one. The user activation and bringToFront add one each: 1 + 2 =
// 3.
TEST_F(SimDesktopTest, RestacksBehindTheProgramsBackAreAnnouncedItsOwnPanelCallsAreNot) {
  // Drains whatever the fixture's setup posted, so only the calls below reach the counter.
  loop.runPending();
  int restacks = 0;
  auto c = desktop.subscribe(WorkspaceEvent::stackingChanged, [&] { ++restacks; });
  auto panel = desktop.createPanel(PanelSpec{Rect{0, 0, 1920, 1080}, "BRISVAL_NIMBRA_BACKDROP_0_0"});
  ASSERT_TRUE(panel->orderBelow(doc));
  panel->orderFront();
  loop.runPending();
  EXPECT_EQ(restacks, 0) << "the program's own panel calls";

  desktop.pushPanelsToBack();
  loop.runPending();
  EXPECT_EQ(restacks, 1);
  desktop.activateByUser(editor);
  desktop.bringToFront(page);
  loop.runPending();
  EXPECT_EQ(restacks, 3);
}

// Naming a window raises it within its application. Passing nullopt leaves the application's order
// as it was, so doc stays front and other second. Every argument is recorded in activatedWindows,
// nullopt included.
TEST_F(SimDesktopTest, ActivationNamingAWindowRaisesThatWindowAboveItsSiblings) {
  const WindowNumber other = desktop.addWindow(editor, "Other", Rect{0, 0, 500, 400});
  EXPECT_TRUE(desktop.activate(editor, doc));
  EXPECT_EQ(desktop.stackingOrder().front(), doc);
  EXPECT_TRUE(desktop.activate(editor, std::nullopt));
  EXPECT_EQ(desktop.stackingOrder().front(), doc) << "the application keeps its own order otherwise";
  EXPECT_EQ(desktop.stackingOrder()[1], other);
  EXPECT_EQ(desktop.activatedWindows(), (std::vector<std::optional<WindowNumber>>{doc, std::nullopt}));
}

// The subscription lives as long as its handle c. After c.reset(), the browser activation is no
// longer counted.
TEST_F(SimDesktopTest, UserActivationRaisesTheAppsWindowsAndAnnouncesIt) {
  int activated = 0;
  auto c = desktop.subscribe(WorkspaceEvent::applicationActivated, [&] { ++activated; });
  desktop.activateByUser(editor);
  EXPECT_EQ(desktop.frontmostApplication()->pid, editor);
  EXPECT_EQ(desktop.stackingOrder().front(), doc);
  EXPECT_EQ(activated, 0) << "observers are called on a later turn of the loop";
  loop.runPending();
  EXPECT_EQ(activated, 1);
  c.reset();
  desktop.activateByUser(browser);
  loop.runPending();
  EXPECT_EQ(activated, 1);
}

// A new panel is hidden and stays out of the stacking order until it is ordered. orderBelow(doc)
// puts it directly under doc, which here is the back. orderOut takes it out of the order again.
TEST_F(SimDesktopTest, PanelsJoinTheListUnderTheOwnProcessWhenOrdered) {
  auto panel = desktop.createPanel(PanelSpec{Rect{0, 0, 1920, 1080}, "BRISVAL_NIMBRA_BACKDROP_0_0"});
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(desktop.stackingOrder().size(), 2u);

  ASSERT_TRUE(panel->orderBelow(doc));
  EXPECT_EQ(desktop.stackingOrder(), (std::vector<WindowNumber>{page, doc, panel->windowNumber()}));
  // The panel's record is third, and its owner is the process number the desktop gives the program
  // itself, 100.
  const auto rec = desktop.onScreenWindows()[2];
  EXPECT_EQ(std::get<double>(rec.ownerPID), 100.0);

  panel->orderOut();
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(desktop.stackingOrder().size(), 2u);
}

// refuseOrdering makes orderBelow return false. ignoreOrdering makes it return true while the
// panel lands in front instead of under doc. With both off, orderBelow(page) puts the panel
// between page and doc, and pushPanelsToBack then moves it to the back.
TEST_F(SimDesktopTest, OrderingCanBeRefusedIgnoredOrUndone) {
  auto panel = desktop.createPanel(PanelSpec{Rect{0, 0, 1920, 1080}});
  desktop.refuseOrdering(true);
  EXPECT_FALSE(panel->orderBelow(doc));
  desktop.refuseOrdering(false);

  desktop.ignoreOrdering(true);
  EXPECT_TRUE(panel->orderBelow(doc));
  EXPECT_EQ(desktop.stackingOrder().front(), panel->windowNumber());
  desktop.ignoreOrdering(false);

  EXPECT_TRUE(panel->orderBelow(page));
  desktop.pushPanelsToBack();
  EXPECT_EQ(desktop.stackingOrder().back(), panel->windowNumber());
  EXPECT_FALSE(panel->orderBelow(9999)) << "no such anchor";
}

// Destroying the panel's handle closes it. The desktop keeps its entry in panels() with closed
// set, but the panel leaves the stacking order and window(n) no longer finds it.
TEST_F(SimDesktopTest, ClosedPanelsLeaveTheListAndIgnoreCalls) {
  auto panel = desktop.createPanel(PanelSpec{Rect{0, 0, 1920, 1080}});
  const auto n = panel->windowNumber();
  ASSERT_TRUE(panel->orderBelow(doc));
  panel.reset();
  EXPECT_EQ(desktop.stackingOrder().size(), 2u);
  EXPECT_TRUE(desktop.panels().at(0).closed);
  EXPECT_FALSE(desktop.window(n).has_value());
}

// A click on a hidden panel is dropped. Once the panel is ordered in, the click is only posted,
// and the handler runs on the next runPending.
TEST_F(SimDesktopTest, PanelClicksArePostedToTheMainLoop) {
  int clicks = 0;
  PanelSpec spec{Rect{0, 0, 1920, 1080}};
  spec.onMouseDown = [&] { ++clicks; };
  auto panel = desktop.createPanel(spec);
  desktop.clickPanel(panel->windowNumber());
  loop.runPending();
  EXPECT_EQ(clicks, 0) << "a panel that is not shown takes no clicks";
  ASSERT_TRUE(panel->orderBelow(doc));
  desktop.clickPanel(panel->windowNumber());
  EXPECT_EQ(clicks, 0);
  loop.runPending();
  EXPECT_EQ(clicks, 1);
}

// Terminating the frontmost application clears frontmost and removes its windows, but
// application() still returns its record. A later activate fails, and activations keeps only the
// earlier user activation.
TEST_F(SimDesktopTest, TerminatedAppsKeepTheirRecordButLoseTheirWindows) {
  desktop.activateByUser(editor);
  desktop.terminate(editor);
  EXPECT_TRUE(desktop.application(editor)->terminated);
  EXPECT_FALSE(desktop.frontmostApplication().has_value());
  EXPECT_EQ(desktop.stackingOrder(), (std::vector<WindowNumber>{page}));
  EXPECT_FALSE(desktop.activate(editor, std::nullopt));
  EXPECT_EQ(desktop.activations(), (std::vector<ProcessID>{editor}));
}

// Attribute reads fail with notTrusted until setTrusted(true).
TEST_F(SimDesktopTest, AccessibilityReportsFramesInTheTopLeftSpace) {
  SimAccessibility ax(desktop);
  EXPECT_EQ(ax.attribute(SimAccessibility::elementOfWindow(doc), AXAttribute::position).error(),
            AXError::notTrusted);
  ax.setTrusted(true);
  auto pos = ax.attribute(SimAccessibility::elementOfWindow(doc), AXAttribute::position);
  ASSERT_TRUE(pos);
  const auto& geo = std::get<AXGeometryValue>(*pos);
  EXPECT_EQ(geo.type, kAXPointType);
  // The desktop's Rect counts y from the bottom of a 1080-high screen. Accessibility counts from
  // the top: 1080 - 100 - 600 = 380, so the position is {100, 380}.
  EXPECT_EQ(*geo.value, (Point{100, 1080 - 100 - 600}));

  // The browser's only window, page, is its focused window.
  auto focused = ax.attribute(ax.applicationElement(browser), AXAttribute::focusedWindow);
  ASSERT_TRUE(focused);
  EXPECT_EQ(std::get<AXElement>(*focused).ref, SimAccessibility::elementOfWindow(page));

  // An unresponsive application's windows answer timedOut.
  ax.setUnresponsive(editor, true);
  EXPECT_EQ(ax.attribute(SimAccessibility::elementOfWindow(doc), AXAttribute::size).error(),
            AXError::timedOut);
  // script replaces what an attribute returns. Here size yields a string instead of geometry.
  ax.script(SimAccessibility::elementOfWindow(page), AXAttribute::size, AXValue{std::string("odd")});
  EXPECT_TRUE(std::holds_alternative<std::string>(*ax.attribute(SimAccessibility::elementOfWindow(page), AXAttribute::size)));

  // Raising through accessibility restacks the desktop, bringing doc to the front.
  EXPECT_TRUE(ax.raise(SimAccessibility::elementOfWindow(doc)));
  EXPECT_EQ(desktop.stackingOrder().front(), doc);
}

// A press is delivered only when a handler is installed and the modifiers match the registered set
// exactly. The subset kControl | kCommand is not delivered, so presses stays at 1. A combination
// taken by another program makes registerHotkey fail with kTakenStatus.
TEST(SimHotkeys, DeliversOnlyTheExactRegisteredCombinationWithAHandler) {
  SimHotkeys hotkeys;
  int presses = 0;
  const unsigned combo = kControl | kOption | kCommand;
  auto ref = hotkeys.registerHotkey(Key::f, combo);
  ASSERT_TRUE(ref);
  EXPECT_FALSE(hotkeys.press(Key::f, combo)) << "no handler yet";
  ASSERT_TRUE(hotkeys.installHandler([&] { ++presses; }));
  EXPECT_TRUE(hotkeys.press(Key::f, combo));
  EXPECT_FALSE(hotkeys.press(Key::f, kControl | kCommand));
  EXPECT_EQ(presses, 1);

  SimHotkeys taken;
  taken.takeByAnotherProgram(Key::f, combo);
  EXPECT_EQ(taken.registerHotkey(Key::f, combo).error(), SimHotkeys::kTakenStatus);
}

// failNext sets the error text and the resulting status for the next registerItem call only. The
// following call succeeds and leaves the status enabled.
TEST(SimLoginItems, ScriptedFailureLeavesTheGivenStatus) {
  SimLoginItems items;
  items.failNext("Operation not permitted", LoginItemStatus::notRegistered);
  EXPECT_EQ(items.registerItem().error(), "Operation not permitted");
  EXPECT_EQ(items.status(), LoginItemStatus::notRegistered);
  EXPECT_TRUE(items.registerItem());
  EXPECT_EQ(items.status(), LoginItemStatus::enabled);
}

}  // namespace
}  // namespace nimbra::sim
