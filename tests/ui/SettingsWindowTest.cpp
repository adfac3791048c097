/*
 * Tests the settings window through SettingsFixture: the rule that maps sidebar indices to pages,
 * then the window's lifecycle, its mouse and keyboard navigation, right-to-left layout, and
 * changes of language and appearance. Each fixture test opens the window on a page with open(),
 * changes something, lets queued events run with nextTurn() or advance(), and checks what is
 * shown. Closing is expected only to hide the window, so the same widget comes back with its
 * position, size and scroll place.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "ui/SettingsFixture.h"
#include "ui/panel/MenuContentView.h"
#include "ui/settings/AppearancePicker.h"
#include "ui/settings/LanguagePicker.h"
#include "ui/settings/SettingsNavigation.h"
#include "ui/settings/SettingsSidebar.h"
#include "ui/settings/SettingsTitleArea.h"

namespace nimbra::ui {
namespace {

using Nav = SettingsNavigation;

// Indices 0 to 3 map to the four pages in order. Any other value, above the range or negative,
// falls back to About.
TEST(SettingsNavigationRules, EveryIndexShowsOnePageAndUnknownOnesShowAbout) {
  const struct {
    int index;
    Nav::Page page;
  } cases[] = {{0, Nav::general}, {1, Nav::appearance}, {2, Nav::applications},
               {3, Nav::about},   {4, Nav::about},      {-1, Nav::about}};
  for (const auto& c : cases) EXPECT_EQ(Nav::pageFor(c.index), c.page) << c.index;
}

class SettingsWindowTest : public SettingsFixture {};

TEST_F(SettingsWindowTest, FirstShowMakesTheWindowAtItsSizeOnTheAskedPage) {
  // The manager makes its window lazily, on the first show.
  EXPECT_EQ(manager.window(), nullptr) << "no window before it is asked for";
  QWidget& window = open(0);
  // The window opens at 890×650 and can be shrunk no further than 785×565.
  EXPECT_EQ(window.size(), QSize(890, 650));
  EXPECT_EQ(window.minimumSize(), QSize(785, 565));
  EXPECT_EQ(window.windowTitle(), QString::fromUtf8("BRISVAL NIMBRA — Settings"));
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(shown(page(0)));
  for (int other : {1, 2, 3}) EXPECT_FALSE(shown(page(other))) << other;
  EXPECT_TRUE(view().sidebar()->button(0)->isChecked());
}

TEST_F(SettingsWindowTest, TheSameWindowComesBackAfterClosingOnTheNewPageWhereItWas) {
  QWidget& window = open(3);
  window.move(40, 30);
  window.resize(900, 700);
  window.close();
  // Lets the close be processed before visibility is checked.
  nextTurn();
  EXPECT_FALSE(window.isVisible()) << "closing only hides it";

  QWidget& again = open(0);
  EXPECT_EQ(&again, &window);
  EXPECT_TRUE(again.isVisible());
  EXPECT_EQ(again.pos(), QPoint(40, 30));
  EXPECT_EQ(again.size(), QSize(900, 700));
  EXPECT_TRUE(shown(page(0)));
  EXPECT_FALSE(shown(page(3)));
  // The selection follows the newly asked page, not the page the window was closed on.
  EXPECT_EQ(manager.navigation().selection(), 0);
}

TEST_F(SettingsWindowTest, ShownAgainThePageKeepsItsPlaceAndAnotherPageStartsAtItsTop) {
  QWidget& window = open(1);
  QScrollBar* bar = view().pageColumn()->verticalScrollBar();
  // The bar needs more than 300 pixels of range; otherwise setValue(300) would be clamped and the
  // checks below would prove nothing.
  ASSERT_GT(bar->maximum(), 300) << "the appearance page is taller than the window";
  bar->setValue(300);
  window.close();
  open(1);
  // Reopening the same page keeps its scroll offset. The switch to page 3 below resets the offset
  // to the top.
  EXPECT_EQ(bar->value(), 300);
  open(3);
  EXPECT_EQ(bar->value(), 0);
}

TEST_F(SettingsWindowTest, AMinimisedWindowIsRestoredAndAnUnknownPageShowsAbout) {
  QWidget& window = open(1);
  window.showMinimized();
  nextTurn();
  // 9 is outside 0 to 3, so pageFor shows About, and the same show also lifts the minimised state.
  open(9);
  EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
  EXPECT_TRUE(shown(page(3)));
  EXPECT_TRUE(view().sidebar()->button(3)->isChecked());
}

TEST_F(SettingsWindowTest, ControlWClosesTheWindow) {
  QWidget& window = open(0);
  window.activateWindow();
  // Ctrl+W only reaches the active window, so the test waits for activation before sending the
  // key.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(&window, Qt::Key_W, Qt::ControlModifier);
  EXPECT_FALSE(window.isVisible());
}

// Where the desktop draws no frame (GNOME on Wayland) the window has its
// own title area: no desktop frame asked for, the title shown, a close
// button at the end of the line that only hides the window, and the same
// room for the pages as a framed window.
TEST_F(SettingsWindowTest, WithoutTheDesktopsFrameTheWindowHasItsOwnTitleArea) {
  EXPECT_EQ(open(0).findChild<SettingsTitleArea*>(), nullptr) << "a framed window has none";

  // A second manager built with Frame::own draws its own title area instead of using the desktop's
  // frame.
  SettingsWindowManager own(*binding, nullptr, SettingsWindowManager::Frame::own);
  own.show(0);
  nextTurn();
  QWidget& window = *own.window();
  EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
  auto* title = window.findChild<SettingsTitleArea*>();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->geometry(), QRect(0, 0, window.width(), SettingsTitleArea::kHeight));
  // The title area's height is added to the 565-pixel minimum, so the pages keep the same room as
  // in a framed window.
  EXPECT_EQ(window.minimumHeight(), 565 + SettingsTitleArea::kHeight);
  QAbstractButton* close = title->closeButton();
  EXPECT_GT(close->x(), window.width() / 2) << "at the right end";
  EXPECT_EQ(close->accessibleName(), text(*binding, "Close"));

  // Arabic flips the layout direction, which moves the close button to the left half and
  // retranslates its accessible name.
  model->language().setSelection(NimbraLanguage::arabic);
  nextTurn();
  EXPECT_LT(close->x(), window.width() / 2) << "at the left end, read right to left";
  EXPECT_EQ(close->accessibleName(), text(*binding, "Close"));
  EXPECT_NE(close->accessibleName(), QStringLiteral("Close")) << "translated";

  QTest::mouseClick(close, Qt::LeftButton);
  EXPECT_FALSE(window.isVisible());
  // show on the hidden window brings back the same widget.
  own.show(1);
  EXPECT_TRUE(window.isVisible()) << "closing only hid it";
}

TEST_F(SettingsWindowTest, SidebarClicksSwitchPagesAndApplicationsListsWhatRunsNow) {
  open(0);
  const auto browser = sim.desktop.addApp("org.example.browser", "Browser");
  sim.desktop.addWindow(browser, "Start", Rect{50, 50, 600, 400});
  // The desktop's launch announcement waits on the simulated loop, which
  // does not run here: only the sidebar can bring the browser into the list.
  const auto listed = [&] {
    for (const auto& app : core().runningApps()) {
      if (app.bundleID == "org.example.browser") return true;
    }
    return false;
  };
  ASSERT_FALSE(listed());

  // The button is clicked before any loop turn, so the browser can only be listed if the click
  // itself refreshes the running apps.
  QTest::mouseClick(view().sidebar()->button(2), Qt::LeftButton);
  EXPECT_TRUE(listed()) << "choosing Applications refreshes the list";
  EXPECT_EQ(manager.navigation().selection(), 2);
  EXPECT_TRUE(shown(page(2)));
  EXPECT_FALSE(shown(page(0)));
  // The browser's row, named after its bundle ID, only appears after a turn of the event loop.
  nextTurn();
  EXPECT_NE(page(2)->findChild<QWidget*>("app.org.example.browser"), nullptr);

  QTest::mouseClick(view().sidebar()->button(1), Qt::LeftButton);
  EXPECT_TRUE(shown(page(1)));
  EXPECT_TRUE(view().sidebar()->button(1)->isChecked());
  EXPECT_FALSE(view().sidebar()->button(2)->isChecked());
}

TEST_F(SettingsWindowTest, ArrowKeysWalkTheSidebarAndStopAtItsEnds) {
  QWidget& window = open(0);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  auto* sidebar = view().sidebar();
  // The arrow keys act on the focused sidebar button, so focus has to be placed there first.
  sidebar->button(0)->setFocus();
  QTest::keyClick(sidebar->button(0), Qt::Key_Down);
  EXPECT_EQ(manager.navigation().selection(), 1);
  EXPECT_TRUE(sidebar->button(1)->hasFocus());
  QTest::keyClick(sidebar->button(1), Qt::Key_Up);
  // A second Up on the first button leaves the selection at 0 instead of wrapping to the last
  // page.
  QTest::keyClick(sidebar->button(0), Qt::Key_Up);
  EXPECT_EQ(manager.navigation().selection(), 0);
  EXPECT_TRUE(shown(page(0)));
}

TEST_F(SettingsWindowTest, ArabicPutsTheSidebarOnTheRightAndEnglishBringsItBack) {
  QWidget& window = open(1);
  auto* sidebar = view().sidebar();
  auto* column = view().pageColumn();
  ASSERT_EQ(sidebar->x(), 0);

  auto* picker = page(1)->findChild<LanguagePicker*>();
  ASSERT_NE(picker, nullptr);
  // Triggers the menu's action directly, without opening the menu. The actions are found by their
  // language.<code> object names.
  picker->menu()->findChild<QAction*>("language.ar")->trigger();
  nextTurn();
  EXPECT_EQ(view().layoutDirection(), Qt::RightToLeft);
  // geometry().right() is the last pixel column, which is why it is compared with width minus 1.
  EXPECT_EQ(sidebar->geometry().right(), window.width() - 1) << "the sidebar at the right edge";
  EXPECT_EQ(column->x(), 0) << "the pages at the left";
  EXPECT_TRUE(shown(page(1))) << "the page stays selected";

  picker->menu()->findChild<QAction*>("language.en")->trigger();
  nextTurn();
  EXPECT_EQ(view().layoutDirection(), Qt::LeftToRight);
  EXPECT_EQ(sidebar->x(), 0);
  // Back in left-to-right order, the page column starts after the sidebar's width.
  EXPECT_GT(column->x(), sidebar->width());
}

TEST_F(SettingsWindowTest, ALanguageChosenElsewhereRerendersTheWindowAtOnce) {
  QWidget& window = open(0);
  // The language is changed on the model, not through the picker, so the window must follow the
  // model by itself.
  model->language().setSelection(NimbraLanguage::danish);
  nextTurn();
  EXPECT_EQ(view().sidebar()->button(1)->text(), text(*binding, "Appearance"));
  EXPECT_EQ(label(page(1), "languageCaption"),
            QString::fromUtf8("Det valgte sprog anvendes med det samme."));
  EXPECT_EQ(window.windowTitle(), text(*binding, "BRISVAL NIMBRA — Settings"));
}

TEST_F(SettingsWindowTest, ALanguagePickedInTheWindowAlsoTurnsTheOpenPanel) {
  MenuContentView panel(*binding);
  panel.show();
  open(1);
  // Lets the panel show its English status text before the language changes.
  advance(1);
  auto* status = panel.findChild<QLabel*>("statusText");
  ASSERT_NE(status, nullptr);
  const QString english = status->text();
  page(1)->findChild<LanguagePicker*>()->menu()->findChild<QAction*>("language.da")->trigger();
  nextTurn();
  // After the switch, the panel's label equals the model's status line.
  EXPECT_EQ(status->text().toStdString(), model->statusLine());
  EXPECT_NE(status->text(), english) << "the panel speaks Danish too";
  EXPECT_EQ(label(page(1), "languageCaption"),
            QString::fromUtf8("Det valgte sprog anvendes med det samme."));
}

// The brightness of the sidebar's foot, where nothing but its ground lies.
int canvasLightness(QWidget& window) {
  // Samples the pixel 12 in from the bottom-left corner. The test below counts a lightness above
  // 180 as light and below 80 as dark.
  return window.grab().toImage().pixelColor(12, window.height() - 12).lightness();
}

TEST_F(SettingsWindowTest, TheLookFollowsThePickerAndInAutomaticTheDesktop) {
  QWidget& window = open(1);
  ASSERT_GT(canvasLightness(window), 180) << "a light desktop";
  QTest::mouseClick(page(1)->findChild<QAbstractButton*>("appearance.Dark"), Qt::LeftButton);
  nextTurn();
  EXPECT_EQ(model->appearance().mode(), NimbraAppearanceMode::dark);
  EXPECT_LT(canvasLightness(window), 80);

  QTest::mouseClick(page(1)->findChild<QAbstractButton*>("appearance.Automatic"), Qt::LeftButton);
  nextTurn();
  EXPECT_GT(canvasLightness(window), 180);
  // The simulated system turns to a dark appearance, and advance(0.1) lets that change reach the
  // window.
  sim.system.setEffectiveAppearance(AppearanceName::darkAqua);
  advance(0.1);
  EXPECT_LT(canvasLightness(window), 80) << "automatic follows the desktop as it changes";
}

}  // namespace
}  // namespace nimbra::ui
