/*
 * Tests FrontWindowLocator over a simulated desktop. The locator lists every on-screen window
 * front to back, turns records into window info, and offers as focus choices only the normal
 * windows of regular applications other than the program itself. It can also match one process and
 * window, or find an application's foremost normal window. Each call reads the desktop afresh, and
 * raw records that cannot be read are skipped rather than ending the list.
 */
#include <gtest/gtest.h>

#include <limits>

#include "RawRecord.h"
#include "backends/sim/SimDesktop.h"
#include "backends/sim/SimMainLoop.h"
#include "tracking/FrontWindowLocator.h"

namespace nimbra {
namespace {

// The locator over a simulated desktop: an editor with two windows, a
// browser behind, an accessory helper with a large window in front, and the
// program's own panel on top.
class FrontWindowLocatorTest : public testing::Test {
 protected:
  // The program's own panel is ordered to the front, so it heads the visible list and must be kept
  // out of the choices.
  FrontWindowLocatorTest() {
    desktop.addOwnApp();
    ownPanel = desktop.createPanel(PanelSpec{Rect{0, 0, 1920, 1080}, "", PanelLevel::normal});
    ownPanel->orderFront();
  }

  std::vector<WindowNumber> choiceIds() {
    std::vector<WindowNumber> ids;
    for (const auto& c : locator.focusChoices()) ids.push_back(c.id);
    return ids;
  }

  sim::SimMainLoop loop;
  sim::SimDesktop desktop{loop};
  FrontWindowLocator locator{desktop, desktop};
  ProcessID editor = desktop.addApp("com.example.editor", "Editor");
  ProcessID browser = desktop.addApp("com.apple.Safari", "Safari");
  // An accessory application; its window is visible but is never a choice.
  ProcessID helper = desktop.addApp("com.example.helper", "Helper", ActivationPolicy::accessory);
  WindowNumber page = desktop.addWindow(browser, "Start Page", Rect{0, 0, 1200, 800});
  WindowNumber notes = desktop.addWindow(editor, "Notes", Rect{50, 50, 700, 500});
  // The padded title shows that names are trimmed: both displayName and choice give "Doc".
  WindowNumber doc = desktop.addWindow(editor, " Doc\n", Rect{100, 100, 800, 600});
  WindowNumber helperWindow = desktop.addWindow(helper, "Helper", Rect{0, 0, 900, 900});
  std::unique_ptr<Panel> ownPanel;
};

// Windows added later are further front, so the order is panel, helperWindow, doc, notes, page.
// Only the three regular-app windows are choices, and displayName joins the app name and title
// with an em dash.
TEST_F(FrontWindowLocatorTest, ListsEverythingOnScreenButOffersOnlyOtherRegularApps) {
  const WindowNumber panel = ownPanel->windowNumber();
  EXPECT_EQ(locator.visibleWindowNumbers(),
            (std::vector<WindowNumber>{panel, helperWindow, doc, notes, page}));
  EXPECT_EQ(locator.visibleWindowInfo().size(), 5u);
  EXPECT_EQ(choiceIds(), (std::vector<WindowNumber>{doc, notes, page}));
  EXPECT_EQ(locator.focusChoices().front().displayName(), "Editor \u2014 Doc");
}

// Removal, minimising and termination all show on the very next call, so no earlier list is
// reused.
TEST_F(FrontWindowLocatorTest, ReadsAFreshListOnEveryCall) {
  desktop.removeWindow(notes);
  desktop.setMinimized(doc, true);
  EXPECT_EQ(choiceIds(), (std::vector<WindowNumber>{page}));
  desktop.terminate(browser);
  EXPECT_TRUE(locator.focusChoices().empty());
  EXPECT_EQ(locator.foremostNormalWindow(editor, std::nullopt, false), std::nullopt);
}

// A window matches only with its own process. Windows of accessory applications and unknown window
// numbers give nothing.
TEST_F(FrontWindowLocatorTest, ChoiceMatchesProcessAndWindow) {
  const auto found = locator.choice(editor, doc);
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, (NimbraWindowChoice{doc, editor, "Editor", "Doc", 800, 600}));
  EXPECT_EQ(locator.choice(browser, doc), std::nullopt);  // the window is the editor's
  EXPECT_EQ(locator.choice(helper, helperWindow), std::nullopt);
  EXPECT_EQ(locator.choice(editor, 9999), std::nullopt);
}

// A 1200×120 browser strip added in front is passed over for page when the last argument is true,
// and returned when it is false.
TEST_F(FrontWindowLocatorTest, ForemostNormalWindowAppliesTheSafariRule) {
  EXPECT_EQ(locator.foremostNormalWindow(editor, std::nullopt, false), doc);
  const WindowNumber strip = desktop.addWindow(browser, "Downloads", Rect{0, 0, 1200, 120});
  EXPECT_EQ(locator.foremostNormalWindow(browser, std::nullopt, true), page);
  EXPECT_EQ(locator.foremostNormalWindow(browser, std::nullopt, false), strip);
}

// The record with a NaN number and the empty record are dropped entirely. Window 5000, whose owner
// is 1e300, is still counted as visible (6 numbers) but gives no info, so there are still 5 info
// entries and the choices are unchanged.
TEST_F(FrontWindowLocatorTest, OddRecordsInTheListAreSkippedNotFatal) {
  RawWindowRecord noNumber = test::rawWindow(0, editor);
  noNumber.number = std::numeric_limits<double>::quiet_NaN();
  RawWindowRecord hugeOwner = test::rawWindow(5000, 1e300);
  desktop.setExtraRecords({noNumber, hugeOwner, RawWindowRecord{}});
  EXPECT_EQ(locator.visibleWindowNumbers().size(), 6u);  // five windows and 5000
  EXPECT_EQ(locator.visibleWindowInfo().size(), 5u);
  EXPECT_EQ(choiceIds(), (std::vector<WindowNumber>{doc, notes, page}));
}

}  // namespace
}  // namespace nimbra
