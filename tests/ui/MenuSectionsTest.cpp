/*
 * Tests single panel sections built on their own. These are the preset tiles, the window selection
 * menu, the session row, the more-options block with its ignore button and screen switches, and
 * the update button and card. Most tests use the shared fixture: change the controller and turn,
 * or click and read the controller. OtherProgram builds a separate simulated program for cases the
 * fixture's setup cannot show, a desktop with no front application or a fully configured update
 * feed. Tests that use it call turn() to let queued Qt events reach the widgets.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <string>
#include <vector>

#include "BuildSettings.h"
#include "UiFixture.h"
#include "ui/ViewStyle.h"
#include "ui/panel/MoreOptions.h"
#include "ui/panel/PanelCards.h"
#include "ui/panel/PresetTile.h"
#include "ui/panel/SessionControl.h"
#include "ui/panel/UpdateCheckButton.h"
#include "ui/panel/WindowSelectionMenu.h"
#include "ui/settings/UpdateSettingsCard.h"

#include "ui/widgets/ToggleSwitch.h"

namespace nimbra::ui {
namespace {

using testing::ElementsAre;

// Free counterpart of the fixture helpers, for tests that have no fixture.
template <typename T>
T* child(QWidget& view, const char* name) {
  auto* found = view.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

// A second program on its own simulated desktop, for what the shared
// fixture cannot show: no application in front, or an update feed that
// checks out.
struct OtherProgram {
  // With a feed, the build information comes from the build settings together with a public key;
  // without one, the key is cleared so the program has no feed. Printing and logging are silenced.
  // The model is started and the simulation settled before the binding is made over it.
  explicit OtherProgram(bool withFeed) {
    sim.desktop.addOwnApp();
    AppModelOptions options;
    options.controller.printLine = [](const std::string&) {};
    options.controller.logLine = [](const std::string&) {};
    if (withFeed) {
      options.buildInfo.updateChannel = build::updateChannel;
      options.buildInfo.bundleIdentifier = build::identifier;
      options.buildInfo.feedAddress = defaultFeedAddress(build::updateHost);
      options.buildInfo.feedPublicKey = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";
    } else {
      // The program's own build carries a feed; one without its key has none.
      options.buildInfo.feedPublicKey.reset();
    }
    model = std::make_unique<AppModel>(sim.platform(), std::move(options));
    model->start();
    sim.loop.advanceSeconds(0.5);
    sim.settle();
    binding = std::make_unique<ModelBinding>(*model);
  }
  // Members are destroyed in reverse order, so the binding goes before the model and the simulated
  // platform outlives both.
  sim::SimPlatform sim;
  std::unique_ptr<AppModel> model;
  std::unique_ptr<ModelBinding> binding;
};

using MenuSectionsTest = UiFixture;

// Processes pending events twice, so events posted during the first pass are delivered too. Tests
// that use OtherProgram have no fixture turn.
void turn() {
  QApplication::processEvents();
  QApplication::processEvents();
}

// A tile is active only for the current preset, and only while it has not been customised.
TEST(PresetTileRule, ActiveOnlyForTheCurrentPresetWhileNotCustomised) {
  struct Case {
    NimbraPreset tile, current;
    bool customized, active;
  };
  const std::vector<Case> cases = {
      {NimbraPreset::deep, NimbraPreset::deep, false, true},
      {NimbraPreset::deep, NimbraPreset::deep, true, false},
      {NimbraPreset::calm, NimbraPreset::deep, false, false},
      {NimbraPreset::studio, NimbraPreset::deep, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(presetTileActive(c.tile, c.current, c.customized), c.active);
  }
}

// One tile per preset, in allCases order. The checks rely on deep being at index 1 and studio at
// index 2.
TEST_F(MenuSectionsTest, PresetTilesFollowTheControllerAndApplyOnClick) {
  std::vector<std::unique_ptr<PresetTile>> tiles;
  for (NimbraPreset p : allCases<NimbraPreset>()) {
    tiles.push_back(std::make_unique<PresetTile>(*binding, p));
  }
  auto actives = [&] {
    std::vector<bool> out;
    for (auto& t : tiles) out.push_back(t->isActive());
    return out;
  };
  core().applyPreset(NimbraPreset::deep);
  nextTurn();
  EXPECT_THAT(actives(), ElementsAre(false, true, false));
  // The active tile draws a 1.2 outline and the others 0.6.
  EXPECT_EQ(tiles[1]->outlineWidth(), 1.2);
  EXPECT_EQ(tiles[0]->outlineWidth(), 0.6);

  core().setDimOpacity(0.61);  // a change by hand customises the preset
  nextTurn();
  EXPECT_THAT(actives(), ElementsAre(false, false, false));

  // Clicking the deep tile reapplies it and clears the customised flag at once; the tiles catch up
  // after the turn.
  QTest::mouseClick(tiles[1].get(), Qt::LeftButton);
  EXPECT_EQ(core().preset(), NimbraPreset::deep);
  EXPECT_FALSE(core().presetCustomized());
  nextTurn();
  EXPECT_THAT(actives(), ElementsAre(false, true, false));

  QTest::mouseClick(tiles[2].get(), Qt::LeftButton);
  EXPECT_EQ(core().preset(), NimbraPreset::studio);
  nextTurn();
  EXPECT_THAT(actives(), ElementsAre(false, false, true));
  EXPECT_EQ(tiles[2]->accessibleName(), "Studio");
}

TEST_F(MenuSectionsTest, TheWindowMenuListsWindowsChecksThePinnedOneAndPinsOnChoice) {
  // Added next to the fixture's own window, so the menu offers two entries.
  const WindowNumber draft = sim.desktop.addWindow(editor, "draft.txt", Rect{200, 200, 600, 400});
  WindowSelectionMenu menu(*binding);
  EXPECT_EQ(menu.toolTip(), "Only this menu can switch the focused window");
  auto items = [&] {
    std::vector<std::string> out;
    for (QAction* a : menu.menu()->actions()) {
      out.push_back(a->text().toStdString() + (a->isChecked() ? " [x]" : ""));
    }
    return out;
  };

  core().reloadFocusWindows();
  nextTurn();
  ASSERT_TRUE(menu.isEnabled());
  ASSERT_EQ(menu.menu()->actions().size(), 2);
  // Menu entries read "<app> — <title>", so an entry is matched by how its text ends.
  auto item = [&](const char* title) {
    for (QAction* a : menu.menu()->actions()) {
      if (a->text().endsWith(title)) return a;
    }
    return static_cast<QAction*>(nullptr);
  };
  // Choosing pins the window and moves the check; choosing the pinned one
  // again keeps it checked.
  for (const char* title : {"draft.txt", "notes.txt", "notes.txt"}) {
    SCOPED_TRACE(title);
    ASSERT_NE(item(title), nullptr);
    item(title)->trigger();
    ASSERT_TRUE(core().pinnedWindow());
    EXPECT_EQ(core().pinnedWindow()->windowTitle, title);
    nextTurn();
    for (QAction* a : menu.menu()->actions()) {
      EXPECT_EQ(a->isChecked(), a->text().endsWith(title)) << a->text().toStdString();
    }
  }

  // A pinned window that left the list marks no item.
  sim.desktop.removeWindow(core().pinnedWindow()->id);
  advance(0.3);
  core().reloadFocusWindows();
  nextTurn();
  EXPECT_THAT(items(), ElementsAre("Editor \u2014 draft.txt"));

  sim.desktop.removeWindow(draft);
  advance(0.3);
  core().reloadFocusWindows();
  nextTurn();
  // With no windows the menu is disabled, and it holds one disabled placeholder entry.
  EXPECT_FALSE(menu.isEnabled()) << "nothing to choose";
  ASSERT_EQ(menu.menu()->actions().size(), 1);
  EXPECT_EQ(menu.menu()->actions()[0]->text(), "No windows available");
  EXPECT_FALSE(menu.menu()->actions()[0]->isEnabled());
}

// A title another program chose shows without its control characters, in
// the menu (where an ampersand stays an ampersand) and on the card.
TEST_F(MenuSectionsTest, AHostileTitleShowsWithoutControlCharacters) {
  // The title carries an escape, a newline, a bell and the invalid byte 0xff.
  sim.desktop.addWindow(editor, "a\x1b[31m\nb & c\x07\xff", Rect{200, 200, 600, 400});
  WindowSelectionMenu menu(*binding);
  FocusWindowCard card(*binding);
  core().reloadFocusWindows();
  nextTurn();
  QAction* hostile = nullptr;
  for (QAction* a : menu.menu()->actions()) {
    if (a->text().contains(u'[')) hostile = a;
  }
  ASSERT_NE(hostile, nullptr);
  // The escape and bell are dropped, the newline becomes a space and 0xff becomes U+FFFD. The
  // ampersand is doubled so the menu does not read it as a mnemonic.
  EXPECT_EQ(hostile->text(), QString::fromUtf8("Editor \u2014 a[31m b && c\ufffd"));
  hostile->trigger();
  nextTurn();
  // The card is refreshed by hand with the binding's current style, and it shows the ampersand
  // single.
  card.refresh(ViewStyle::of(*binding));
  EXPECT_EQ(child<QLabel>(card, "lockedWindowName")->text(),
            QString::fromUtf8("Editor \u2014 a[31m b & c\ufffd"));
}

// The play button's tooltip says "Resume" while idle. Choosing 50 min starts a 50-minute session
// showing 50:00.
TEST_F(MenuSectionsTest, TheSessionRowStartsPausesAndFollowsTheTime) {
  SessionControl session(*binding);
  auto* playPause = child<QToolButton>(session, "session.playPause");
  auto* time = child<QLabel>(session, "session.time");
  EXPECT_EQ(child<QPushButton>(session, "session.25min")->text(), "25 min");
  EXPECT_EQ(playPause->toolTip(), "Resume focus session");

  QTest::mouseClick(child<QPushButton>(session, "session.50min"), Qt::LeftButton);
  EXPECT_TRUE(core().sessionIsRunning());
  EXPECT_EQ(core().sessionDuration(), 50);
  nextTurn();
  EXPECT_EQ(playPause->toolTip(), "Pause focus session");
  EXPECT_EQ(time->text(), "50:00");

  // Three seconds later the label equals the controller's time label and no longer reads 50:00.
  advance(3);
  EXPECT_EQ(time->text().toStdString(), core().sessionTimeLabel());
  EXPECT_NE(time->text(), "50:00") << "the time follows without a click";

  // Choosing 25 min during the session sets the duration to 25. Pausing and then resetting shows
  // 25:00.
  QTest::mouseClick(child<QPushButton>(session, "session.25min"), Qt::LeftButton);
  EXPECT_EQ(core().sessionDuration(), 25);

  QTest::mouseClick(playPause, Qt::LeftButton);
  EXPECT_FALSE(core().sessionIsRunning());
  nextTurn();
  EXPECT_EQ(playPause->toolTip(), "Resume focus session");

  QTest::mouseClick(child<QToolButton>(session, "session.reset"), Qt::LeftButton);
  nextTurn();
  EXPECT_EQ(time->text(), "25:00");
}

TEST_F(MenuSectionsTest, MoreOptionsOpensAndClosesWithItsChevron) {
  MoreOptions more(*binding);
  auto* toggle = child<MoreOptionsToggle>(more, "moreOptions.toggle");
  auto* advanced = child<QWidget>(more, "moreOptions.advanced");
  QSignalSpy changes(&more, &MoreOptions::expandedChanged);
  EXPECT_FALSE(more.isExpanded());
  EXPECT_FALSE(advanced->isVisibleTo(&more));
  // The chevron is at 0° when closed and 90° when open. Since the block is never shown, it turns
  // at once rather than animating.
  EXPECT_EQ(toggle->chevronAngle(), 0);
  EXPECT_EQ(toggle->accessibleDescription(), "Show advanced controls");

  QTest::mouseClick(toggle, Qt::LeftButton);
  EXPECT_TRUE(more.isExpanded());
  EXPECT_TRUE(advanced->isVisibleTo(&more));
  EXPECT_EQ(toggle->chevronAngle(), 90) << "hidden, so turned at once";
  EXPECT_EQ(toggle->accessibleDescription(), "Hide advanced controls");

  QTest::mouseClick(toggle, Qt::LeftButton);
  EXPECT_FALSE(advanced->isVisibleTo(&more));
  EXPECT_EQ(toggle->chevronAngle(), 0);
  // The spy holds one change per click, true then false.
  ASSERT_EQ(changes.size(), 2);
  EXPECT_TRUE(changes[0][0].toBool());
  EXPECT_FALSE(changes[1][0].toBool());
  EXPECT_EQ(child<QLabel>(more, "shortcutHint")->text(), "Ctrl Alt Super F  \u00b7  Toggle focus");
}

TEST_F(MenuSectionsTest, TheIgnoreButtonNamesTheFrontAppAndSwitches) {
  MoreOptions more(*binding);
  auto* ignore = child<QToolButton>(more, "ignoreCurrentApp");
  // The fixture's front application is named Editor. The button offers to ignore it, and after a
  // click it offers to include it.
  ASSERT_EQ(core().currentAppName(), "Editor");
  EXPECT_EQ(ignore->text(), "Ignore Editor");
  EXPECT_TRUE(ignore->isEnabled());
  // Expanded so the button sits in a visible block before it is clicked.
  more.setExpanded(true);
  QTest::mouseClick(ignore, Qt::LeftButton);
  EXPECT_TRUE(core().currentAppIsIgnored());
  nextTurn();
  EXPECT_EQ(ignore->text(), "Include Editor");
}

// Defaults: backdrops on every screen, and full-screen windows on other screens left clear.
TEST_F(MenuSectionsTest, TheScreenSwitchesWriteTheScreenChoicesAndFollowThem) {
  MoreOptions more(*binding);
  more.setExpanded(true);
  auto* focusOnly = child<ToggleSwitch>(more, "focusScreenOnlySwitch");
  auto* fullScreen = child<ToggleSwitch>(more, "fullScreenClearSwitch");
  EXPECT_FALSE(focusOnly->isChecked());
  EXPECT_TRUE(fullScreen->isChecked());
  EXPECT_EQ(fullScreen->accessibleName(), "Leave full-screen windows on other screens clear");

  QTest::mouseClick(fullScreen, Qt::LeftButton);
  EXPECT_FALSE(core().leaveFullScreenClear());
  QTest::mouseClick(focusOnly, Qt::LeftButton);
  // Choosing the focus screen only disables the full-screen switch.
  EXPECT_EQ(core().backdropScreens(), BackdropScreens::focusScreen);
  EXPECT_FALSE(fullScreen->isEnabled()) << "no other screen has a backdrop to leave clear";

  nextTurn();
  // Set through the controller; both switches follow after the turn and the full-screen switch is
  // enabled again.
  core().setBackdropScreens(BackdropScreens::every);
  core().setLeaveFullScreenClear(true);
  nextTurn();
  EXPECT_FALSE(focusOnly->isChecked()) << "changed elsewhere, the switches follow";
  EXPECT_TRUE(fullScreen->isChecked());
  EXPECT_TRUE(fullScreen->isEnabled());
}

// With no front application the controller reports kNoCurrentApp. The button reads "Ignore Current
// app" and stays disabled.
TEST(MenuSectionsAlone, WithoutAFrontAppTheIgnoreButtonIsDisabled) {
  OtherProgram program(false);
  ASSERT_EQ(program.model->controller().currentAppName(), kNoCurrentApp);
  MoreOptions more(*program.binding);
  auto* ignore = child<QToolButton>(more, "ignoreCurrentApp");
  EXPECT_EQ(ignore->text(), "Ignore Current app");
  EXPECT_FALSE(ignore->isEnabled());
}

TEST(MenuSectionsAlone, TheUpdateButtonFollowsTheUpdater) {
  // Without a feed the button is disabled, and both it and the card's note say the feed is not
  // configured.
  OtherProgram unconfigured(false);
  UpdateCheckButton idle(*unconfigured.binding, UpdateCheckButton::Look::borderless, 11);
  EXPECT_FALSE(idle.isEnabled());
  EXPECT_EQ(idle.toolTip(), "Update feed not configured.");
  UpdateSettingsCard card(*unconfigured.binding);
  EXPECT_EQ(child<QLabel>(card, "updatesNote")->text(), "Update feed not configured.");

  OtherProgram program(true);
  UpdateCheckButton button(*program.binding, UpdateCheckButton::Look::bordered, 12);
  EXPECT_EQ(button.toolTip(), "Check for Updates…");
  // With a feed, the simulated updater's ability to check enables or disables the button once the
  // simulation settles and the events are turned.
  program.sim.updater.setCanCheck(false);
  program.sim.settle();
  turn();
  EXPECT_FALSE(button.isEnabled());
  program.sim.updater.setCanCheck(true);
  program.sim.settle();
  turn();
  ASSERT_TRUE(button.isEnabled()) << "a report of the updater shows without a click";
  QTest::mouseClick(&button, Qt::LeftButton);
  // A click asks the updater for exactly one check.
  EXPECT_EQ(program.sim.updater.checks(), 1);
}

}  // namespace
}  // namespace nimbra::ui
