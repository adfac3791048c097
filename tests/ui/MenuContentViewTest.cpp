/*
 * Tests the panel's menu content view. Pure rules come first: panel height within limits, the
 * status symbol, and the language face code. Then a live view, sized kWidth × kMaxHeight, is
 * driven through the controller, the binding or the simulated platform (accessibility trust,
 * system appearance). advance() or nextTurn() runs before labels, switches and the sampled ground
 * colour are read. Clicks run the other way and are checked on the controller, and signal
 * connections record the footer's settings and quit requests.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <optional>

#include "ui/UiFixture.h"
#include "ui/panel/FooterToolbar.h"
#include "ui/panel/MenuContentView.h"
#include "ui/panel/StatusLine.h"
#include "ui/settings/SettingsWindowManager.h"
#include "ui/widgets/ToggleSwitch.h"

namespace nimbra::ui {
namespace {

// Every case fits available − 94 kept within 455..730. For example, 700 gives 606, 500 is raised
// to 455, 1000 is capped at 730, and no screen value gives the maximum.
TEST(MenuContentViewRules, PanelHeightFollowsTheScreenWithinItsLimits) {
  const struct {
    std::optional<int> available;
    int height;
  } cases[] = {{500, 455}, {549, 455}, {700, 606}, {824, 730}, {1000, 730}, {std::nullopt, 730}};
  for (const auto& c : cases) {
    // -1 labels the no-screen case in a failure.
    EXPECT_EQ(MenuContentView::panelHeight(c.available), c.height) << c.available.value_or(-1);
  }
}

// Only the active and compatibility statuses get the check symbol; each of the six other statuses
// listed shows the info symbol.
TEST(MenuContentViewRules, OnlyAStandingBackdropShowsTheCheck) {
  using S = NimbraBackdropStatus;
  for (S status : {S::active, S::compatibility})
    EXPECT_EQ(statusSymbol(status), "checkmark.circle");
  for (S status : {S::paused, S::noWindow, S::applying, S::unverified, S::orderingUnavailable,
                   S::needsAccessibility}) {
    EXPECT_EQ(statusSymbol(status), "info.circle");
  }
}

// The face is the first two characters, upper-cased. A one-letter code stays one letter, and a
// region suffix such as "-BR" is dropped.
TEST(MenuContentViewRules, LanguageFaceIsTheCodesFirstTwoCharactersUpperCased) {
  EXPECT_EQ(languageFaceCode("da"), "DA");
  EXPECT_EQ(languageFaceCode("x"), "X");
  EXPECT_EQ(languageFaceCode("pt-BR"), "PT");
}

class MenuContentViewTest : public UiFixture {
 protected:
  // Built at full width and maximum height, shown, then turned once so the first reads see current
  // values.
  MenuContentViewTest() : view(*binding) {
    view.resize(MenuContentView::kWidth, MenuContentView::kMaxHeight);
    view.show();
    nextTurn();
  }
  template <typename T>
  T* child(const char* name) {
    auto* found = view.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  QString label(const char* name) { return child<QLabel>(name)->text(); }
  // The colour of the panel's ground, away from any card.
  QColor ground() { return view.grab().toImage().pixelColor(6, MenuContentView::kMaxHeight / 2); }

  MenuContentView view;
};

// A click writes the controller immediately. The switch shows the change after simulated time
// passes, and it also follows a change made without any click.
TEST_F(MenuContentViewTest, TheSwitchAndTheControllerFollowEachOther) {
  auto* toggle = child<ToggleSwitch>("focusOverlaySwitch");
  core().setIsEnabled(false);
  advance(0.5);
  ASSERT_FALSE(toggle->isChecked());
  QTest::mouseClick(toggle, Qt::LeftButton);
  EXPECT_TRUE(core().isEnabled()) << "a click switches the backdrop on";
  advance(0.5);
  EXPECT_TRUE(toggle->isChecked());
  core().setIsEnabled(false);
  nextTurn();
  EXPECT_FALSE(toggle->isChecked()) << "switched off elsewhere, the switch follows without a click";
}

// Opens settings on page 0 and finds the page's switch by sharing the panel switch's accessible
// name. Each click, in either window, must show in both after one turn.
TEST_F(MenuContentViewTest, ASwitchFlippedInThePanelShowsInTheOpenSettingsWindow) {
  SettingsWindowManager settings(*binding);
  settings.show(0);
  nextTurn();
  auto* panelSwitch = child<ToggleSwitch>("focusOverlaySwitch");
  ToggleSwitch* pageSwitch = nullptr;
  for (auto* each : settings.window()->findChildren<ToggleSwitch*>()) {
    if (each->accessibleName() == panelSwitch->accessibleName()) pageSwitch = each;
  }
  ASSERT_NE(pageSwitch, nullptr);
  ASSERT_EQ(pageSwitch->isChecked(), core().isEnabled());
  QTest::mouseClick(panelSwitch, Qt::LeftButton);
  nextTurn();
  EXPECT_EQ(pageSwitch->isChecked(), core().isEnabled()) << "both views follow one write";
  QTest::mouseClick(pageSwitch, Qt::LeftButton);
  nextTurn();
  EXPECT_EQ(panelSwitch->isChecked(), core().isEnabled());
}

// The status text mirrors model->statusLine(). The icon's "symbol" property carries the name
// statusSymbol gives for the current status; with the backdrop off it is info.circle.
TEST_F(MenuContentViewTest, StatusLineShowsTheModelsLineAndItsSymbol) {
  core().setIsEnabled(true);
  advance(1);
  EXPECT_EQ(label("statusText").toStdString(), model->statusLine());
  EXPECT_EQ(child<QLabel>("statusIcon")->property("symbol").toString().toStdString(),
            statusSymbol(core().backdropStatus()));
  core().setIsEnabled(false);
  advance(0.5);
  EXPECT_EQ(label("statusText").toStdString(), model->statusLine());
  EXPECT_EQ(child<QLabel>("statusIcon")->property("symbol").toString(), "info.circle");
}

// Any change by hand turns the subtitle to "Custom settings". Applying a preset again restores
// that preset's subtitle.
TEST_F(MenuContentViewTest, PresetSubtitleSaysCustomUntilAPresetIsAppliedAgain) {
  core().applyPreset(NimbraPreset::deep);
  nextTurn();
  EXPECT_EQ(label("presetSubtitle").toStdString(), subtitle(NimbraPreset::deep));
  core().setDimOpacity(0.11);
  nextTurn();
  EXPECT_EQ(label("presetSubtitle"), "Custom settings");
  core().applyPreset(NimbraPreset::studio);
  nextTurn();
  EXPECT_EQ(label("presetSubtitle").toStdString(), subtitle(NimbraPreset::studio));
}

// After applying, the feedback label mirrors the model's non-empty feedback text. The
// locked-window label shows the pinned window's display name, so a window must be pinned by then.
TEST_F(MenuContentViewTest, ApplySettingsShowsWhatApplyingDid) {
  core().setIsEnabled(true);
  advance(1);
  QTest::mouseClick(child<QAbstractButton>("applySettings"), Qt::LeftButton);
  advance(0.5);
  EXPECT_FALSE(model->feedbackText().empty());
  EXPECT_EQ(label("applyFeedback").toStdString(), model->feedbackText());
  EXPECT_EQ(label("lockedWindowName").toStdString(), core().pinnedWindow()->displayName());
}

// Without accessibility only the hint shows. The callout appears once compatibility mode is on,
// and granting access hides both.
TEST_F(MenuContentViewTest, PermissionCalloutAndHintFollowCompatibilityAndAccess) {
  auto* callout = child<QWidget>("permissionCallout");
  auto* hint = child<QWidget>("accessibilityHint");
  sim.accessibility.setTrusted(false);
  core().askForAccessibility();
  advance(0.5);
  ASSERT_FALSE(core().hasAccessibility());
  EXPECT_FALSE(callout->isVisible()) << "stationary mode needs no permission";
  EXPECT_TRUE(hint->isVisible());

  binding->setCompatibilityMode(true);
  advance(0.5);
  EXPECT_TRUE(callout->isVisible());

  sim.accessibility.setTrusted(true);
  core().askForAccessibility();
  advance(0.5);
  ASSERT_TRUE(core().hasAccessibility());
  EXPECT_FALSE(callout->isVisible());
  EXPECT_FALSE(hint->isVisible());
}

// Light appearance first, so the later dark ground can be told apart by lightness (above 0.8, then
// below 0.2).
TEST_F(MenuContentViewTest, FooterMenusChangeLanguageAndAppearance) {
  auto* language = child<QToolButton>("footerLanguage");
  auto* appearance = child<QToolButton>("footerAppearance");
  binding->setAppearanceMode(NimbraAppearanceMode::light);
  nextTurn();
  const QColor lightGround = ground();
  EXPECT_GT(lightGround.lightnessF(), 0.8);

  QAction* danish = nullptr;
  for (QAction* item : language->menu()->actions()) {
    if (item->text() == "Dansk") danish = item;
  }
  ASSERT_NE(danish, nullptr);
  // Choosing Dansk rebuilds the footer: the face becomes DA, and the tooltips switch to Danish.
  danish->trigger();
  nextTurn();
  EXPECT_EQ(model->language().selection(), NimbraLanguage::danish);
  EXPECT_EQ(language->text(), "DA");
  EXPECT_EQ(language->toolTip(), "Sprog") << "the menus are rebuilt in the new language";
  EXPECT_EQ(child<QToolButton>("footerKeyboard")->toolTip(), "Control · Alt · Super · F");

  // The third appearance entry is dark. After it is triggered it is the checked one.
  QAction* dark = appearance->menu()->actions().at(2);
  EXPECT_EQ(dark->text(), "Mørk");
  dark->trigger();
  nextTurn();
  EXPECT_EQ(model->appearance().mode(), NimbraAppearanceMode::dark);
  EXPECT_TRUE(appearance->menu()->actions().at(2)->isChecked());
  EXPECT_LT(ground().lightnessF(), 0.2) << "the panel takes the dark palette";
}

// Automatic is the default mode. A change of the simulated desktop's appearance reaches the panel
// after 0.1 s.
TEST_F(MenuContentViewTest, AutomaticAppearanceFollowsTheDesktop) {
  ASSERT_EQ(model->appearance().mode(), NimbraAppearanceMode::automatic);
  EXPECT_GT(ground().lightnessF(), 0.8);
  sim.system.setEffectiveAppearance(AppearanceName::darkAqua);
  advance(0.1);
  EXPECT_LT(ground().lightnessF(), 0.2);
}

// The settings button, the keyboard button and Ctrl+Comma each ask for settings page 0, and the
// quit button emits quitRequested once.
TEST_F(MenuContentViewTest, FooterButtonsAskForSettingsAndQuit) {
  std::vector<int> pages;
  int quits = 0;
  QObject::connect(&view, &MenuContentView::settingsRequested,
                   [&](int page) { pages.push_back(page); });
  QObject::connect(&view, &MenuContentView::quitRequested, [&] { ++quits; });
  QTest::mouseClick(child<QAbstractButton>("footerSettings"), Qt::LeftButton);
  QTest::mouseClick(child<QAbstractButton>("footerKeyboard"), Qt::LeftButton);
  QTest::mouseClick(child<QAbstractButton>("footerQuit"), Qt::LeftButton);
  // The view must be active and focused for the key press to reach its shortcut.
  view.activateWindow();
  view.setFocus();
  QTest::keyClick(&view, Qt::Key_Comma, Qt::ControlModifier);
  EXPECT_THAT(pages, testing::ElementsAre(0, 0, 0));
  EXPECT_EQ(quits, 1);
}

}  // namespace
}  // namespace nimbra::ui
