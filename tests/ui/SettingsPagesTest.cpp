/*
 * Drives the settings window's pages through SettingsFixture. Tests find widgets by object name,
 * click them with QTest, and check that the controller or model took the write. They then change
 * the controller directly and check that the widgets follow after nextTurn. Page 2 lists
 * applications; page 3 shows the version, the website button and the update card. Standalone tests
 * cover how the desktop's key names replace the badge's usual ones, and how an application icon is
 * chosen. They include names that are paths or a FIFO, which must give the generic icon without
 * opening anything. LinkCatcher takes https links in place of the browser.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QDesktopServices>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "ui/SettingsFixture.h"
#include "ui/ShortcutKeys.h"
#include "ui/panel/PresetTile.h"
#include "ui/settings/AppearancePage.h"
#include "ui/settings/AppearancePicker.h"
#include "ui/settings/ApplicationsPage.h"
#include "ui/settings/GeneralPage.h"
#include "ui/settings/LanguagePicker.h"
#include "ui/widgets/ToggleSwitch.h"

namespace nimbra::ui {

// Takes the links the program opens instead of the desktop's browser.
class LinkCatcher : public QObject {
  Q_OBJECT

 public:
  // Every URL handed to the catcher, in order.
  QList<QUrl> opened;

 public Q_SLOTS:
  // A slot, because QDesktopServices invokes the handler by the method name "open" passed to
  // setUrlHandler.
  void open(const QUrl& url) { opened << url; }
};

namespace {

// toggle searches page 0 only; switches on other pages are found with child.
class SettingsPagesTest : public SettingsFixture {
 protected:
  ToggleSwitch* toggle(const char* name) { return child<ToggleSwitch>(page(0), name); }
};

// A click writes the controller at once, while the switch catches up with an outside change only
// after a turn.
TEST_F(SettingsPagesTest, FocusOverlaySwitchAndTheControllerFollowEachOther) {
  open(0);
  auto* overlay = toggle("focusOverlay.switch");
  const bool was = core().isEnabled();
  ASSERT_EQ(overlay->isChecked(), was);
  QTest::mouseClick(overlay, Qt::LeftButton);
  EXPECT_EQ(core().isEnabled(), !was);
  nextTurn();  // a click is a turn of the loop of its own
  core().setIsEnabled(was);
  nextTurn();
  EXPECT_EQ(overlay->isChecked(), was) << "switched back elsewhere, the page follows";
}

// Expected defaults: animations on, focus screen only off, and full screen clear on. Turning
// focus-screen-only on disables the full-screen switch after a turn, and returning to every screen
// enables it again.
TEST_F(SettingsPagesTest, AnimationsAndScreenSwitchesWriteTheirSettings) {
  open(0);
  auto* animations = toggle("animations.switch");
  auto* focusOnly = toggle("focusScreenOnly.switch");
  auto* fullScreen = toggle("fullScreenClear.switch");
  EXPECT_TRUE(animations->isChecked());
  EXPECT_FALSE(focusOnly->isChecked());
  EXPECT_TRUE(fullScreen->isChecked());

  QTest::mouseClick(animations, Qt::LeftButton);
  EXPECT_FALSE(core().animations());
  QTest::mouseClick(fullScreen, Qt::LeftButton);
  EXPECT_FALSE(core().leaveFullScreenClear());
  QTest::mouseClick(focusOnly, Qt::LeftButton);
  EXPECT_EQ(core().backdropScreens(), BackdropScreens::focusScreen);
  nextTurn();
  EXPECT_FALSE(fullScreen->isEnabled());

  core().setAnimations(true);
  core().setBackdropScreens(BackdropScreens::every);
  nextTurn();
  EXPECT_TRUE(animations->isChecked()) << "changed elsewhere, the page follows";
  EXPECT_FALSE(focusOnly->isChecked());
  EXPECT_TRUE(fullScreen->isEnabled());
}

// failNext makes the next login-item registration fail with that message. The switch then falls
// back to the controller's false and the label shows the controller's error text. A second click
// succeeds and hides the label.
TEST_F(SettingsPagesTest, LaunchAtLoginShowsWhatTheLoginItemIsAndWhyItFailed) {
  open(0);
  auto* login = toggle("launchAtLogin.switch");
  auto* error = child<QLabel>(page(0), "loginError");
  EXPECT_FALSE(shown(error));

  sim.loginItems.failNext("The autostart folder is not writable.", LoginItemStatus::notRegistered);
  QTest::mouseClick(login, Qt::LeftButton);
  nextTurn();
  EXPECT_FALSE(core().launchAtLogin());
  EXPECT_FALSE(login->isChecked()) << "the switch returns to the controller's value";
  EXPECT_TRUE(shown(error));
  EXPECT_EQ(error->text(), QString::fromStdString(*core().loginError()));

  QTest::mouseClick(login, Qt::LeftButton);
  nextTurn();
  EXPECT_TRUE(core().launchAtLogin());
  EXPECT_TRUE(login->isChecked());
  EXPECT_FALSE(shown(error)) << "a success clears the error";
}

// The badge text comes from GeneralPage::shortcutKey, chosen by whether the controller reports the
// hotkey as available.
TEST_F(SettingsPagesTest, ShortcutBadgeSaysWhetherTheShortcutIsRegistered) {
  open(0);
  EXPECT_EQ(label(page(0), "shortcutBadgeText"),
            QString::fromLatin1(GeneralPage::shortcutKey(core().hotkeyAvailable())));
  EXPECT_STREQ(GeneralPage::shortcutKey(true), "Ctrl  Alt  Super  F");
  EXPECT_STREQ(GeneralPage::shortcutKey(false), "Shortcut unavailable");
}

// The badge names the keys as the desktop does (KDE: Meta).
TEST_F(SettingsPagesTest, ShortcutBadgeNamesTheDesktopsKeys) {
  // The key names are set before the page is built so its badge uses them, and cleared right after
  // reading so later tests see the usual names.
  setDesktopShortcutKeys({"Ctrl", "Alt", "Meta", "F"});
  open(0);
  const QString badge = label(page(0), "shortcutBadgeText");
  setDesktopShortcutKeys({});
  // Both outcomes are accepted, since whether the hotkey is available depends on the simulated
  // desktop.
  if (core().hotkeyAvailable()) {
    EXPECT_EQ(badge, "Ctrl  Alt  Meta  F");
  } else {
    EXPECT_EQ(badge, "Shortcut unavailable");
  }
}

// With an empty key list the text stays as given. With Ctrl, Alt, Meta, F, "Super" becomes "Meta"
// and the spacing is kept. With Super, F, the whole four-key run becomes "Super  F". Text without
// the keys is left alone.
TEST(DesktopShortcut, ReplacesTheUsualKeyNamesOnly) {
  struct Case {
    QStringList keys;
    QString text;
    QString shown;
  } cases[] = {
      {{}, "Ctrl Alt Super F  ·  Toggle focus", "Ctrl Alt Super F  ·  Toggle focus"},
      {{"Ctrl", "Alt", "Meta", "F"}, "Ctrl Alt Super F  ·  Basculer la concentration",
       "Ctrl Alt Meta F  ·  Basculer la concentration"},
      {{"Ctrl", "Alt", "Meta", "F"}, "Ctrl  Alt  Super  F", "Ctrl  Alt  Meta  F"},
      {{"Super", "F"}, "Ctrl  Alt  Super  F", "Super  F"},
      {{"Ctrl", "Alt", "Meta", "F"}, "Shortcut unavailable", "Shortcut unavailable"},
  };
  for (const auto& c : cases) {
    setDesktopShortcutKeys(c.keys);
    EXPECT_EQ(withDesktopShortcut(c.text), c.shown) << c.text.toStdString();
  }
  // Restores the usual names, which the other tests expect.
  setDesktopShortcutKeys({});
}

// The status label on page 0 and the feedback label on page 1 must both equal the model's texts,
// read one simulated second after Apply Settings.
TEST_F(SettingsPagesTest, ApplySettingsReappliesAndTheStatusFollows) {
  open(0);
  core().setIsEnabled(true);
  advance(1);
  EXPECT_EQ(label(page(0), "backdropStatus").toStdString(), model->statusLine());
  QTest::mouseClick(child<QPushButton>(page(0), "applySettings"), Qt::LeftButton);
  advance(1);
  EXPECT_EQ(label(page(0), "backdropStatus").toStdString(), model->statusLine());
  EXPECT_EQ(child<QLabel>(page(1), "applyFeedback")->text().toStdString(), model->feedbackText());
}

// The Allow button shows only with compatibility mode on and the permission not granted.
// grantOnRequest(false) keeps the request itself from granting it.
TEST_F(SettingsPagesTest, AllowAccessibilityOnlyWhenCompatibilityModeLacksThePermission) {
  open(1);
  auto* allow = child<QPushButton>(page(1), "allowAccessibility");
  const struct {
    bool compatibility, granted, shown;
  } cases[] = {
      {false, false, false}, {false, true, false}, {true, false, true}, {true, true, false}};
  sim.accessibility.grantOnRequest(false);
  for (const auto& c : cases) {
    sim.accessibility.setTrusted(c.granted);
    core().askForAccessibility();  // reads the permission as it is now
    core().setCompatibilityMode(c.compatibility);
    advance(0.2);
    EXPECT_EQ(shown(allow), c.shown) << c.compatibility << c.granted;
  }
}

// The card and the KEEP column on page 2 stay hidden until the checkbox on page 1 turns
// compatibility mode on.
TEST_F(SettingsPagesTest, CompatibilityCheckBoxReachesTheControllerAndTheApplicationsPage) {
  open(1);
  auto* compatibility = child<QCheckBox>(page(1), "compatibilityMode");
  ASSERT_FALSE(compatibility->isChecked());
  auto* card = child<QWidget>(page(2), "compatibilityCard");
  auto* row = child<ApplicationRow>(page(2), "app.org.example.editor");
  EXPECT_FALSE(shown(card));
  EXPECT_FALSE(shown(row->keep()));

  // On the box itself, at the leading end of the row.
  QTest::mouseClick(compatibility, Qt::LeftButton, {}, QPoint(8, compatibility->height() / 2));
  EXPECT_TRUE(core().compatibilityMode());
  open(2);
  EXPECT_TRUE(shown(card)) << "the card and the KEEP column appear with compatibility mode";
  EXPECT_TRUE(shown(row->keep()));
  EXPECT_TRUE(shown(child<QLabel>(page(2), "keepHeader")));
}

// Clicking the Deep tile selects its preset and marks the tile active; an outside dim write then
// leaves none of the three tiles active.
TEST_F(SettingsPagesTest, PresetTilesApplyAndNoneIsActiveOnceCustomised) {
  open(1);
  auto* deep = dynamic_cast<PresetTile*>(child<QAbstractButton>(page(1), "presetTile.Deep"));
  ASSERT_NE(deep, nullptr);
  QTest::mouseClick(deep, Qt::LeftButton);
  advance(0.1);
  EXPECT_EQ(core().preset(), NimbraPreset::deep);
  EXPECT_TRUE(deep->isActive());
  core().setDimOpacity(0.11);
  advance(0.1);
  for (const char* name : {"presetTile.Calm", "presetTile.Deep", "presetTile.Studio"}) {
    EXPECT_FALSE(dynamic_cast<PresetTile*>(child<QAbstractButton>(page(1), name))->isActive())
        << name;
  }
}

// The caption is first checked as a static function over four cases. Then, after the mode is set
// to light, the page's own label must match the third case, and exactly one of the three buttons
// is checked.
TEST_F(SettingsPagesTest, AppearanceCaptionSaysWhatTheChoiceMeansNow) {
  using M = NimbraAppearanceMode;
  const struct {
    M mode;
    bool desktopDark;
    const char* caption;
  } cases[] = {
      {M::automatic, false, "Follows the system settings automatically · Currently Light"},
      {M::automatic, true, "Follows the system settings automatically · Currently Dark"},
      {M::light, true, "Use Light for NIMBRA, regardless of the system settings."},
      {M::dark, false, "Use Dark for NIMBRA, regardless of the system settings."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AppearancePicker::caption(*binding, c.mode, c.desktopDark).toStdString(), c.caption);
  }
  open(1);
  model->appearance().setMode(M::light);
  nextTurn();
  EXPECT_EQ(label(page(1), "appearanceCaption").toStdString(), cases[2].caption);
  for (const char* name : {"appearance.Automatic", "appearance.Light", "appearance.Dark"}) {
    EXPECT_EQ(child<QAbstractButton>(page(1), name)->isChecked(),
              std::string(name) == "appearance.Light")
        << name;
  }
}

// The menu holds 12 actions. With the selection automatic and French preferred by the system, only
// "language.auto" is ticked and the caption names Français. Triggering the Danish action selects
// Danish and renames the button.
TEST_F(SettingsPagesTest, LanguageMenuTicksTheSelectionAndTheCaptionFollowsIt) {
  open(1);
  auto* picker = page(1)->findChild<LanguagePicker*>();
  const auto ticked = [&] {
    QStringList names;
    for (QAction* item : picker->menu()->actions()) {
      if (item->isChecked()) names << item->objectName();
    }
    return names;
  };
  EXPECT_EQ(picker->menu()->actions().size(), 12);
  sim.system.setPreferredLanguages({"fr-FR"});
  model->language().setSelection(NimbraLanguage::automatic);
  advance(0.1);
  EXPECT_EQ(ticked(), QStringList{"language.auto"});
  EXPECT_EQ(child<QAbstractButton>(page(1), "languageButton")->text(),
            text(*binding, "Automatic (System)"));
  // In French, with French named as the language in force.
  EXPECT_TRUE(label(page(1), "languageCaption").contains(QString::fromUtf8("Français")));

  picker->menu()->findChild<QAction*>("language.da")->trigger();
  nextTurn();
  EXPECT_EQ(model->language().selection(), NimbraLanguage::danish);
  EXPECT_EQ(ticked(), QStringList{"language.da"});
  EXPECT_EQ(child<QAbstractButton>(page(1), "languageButton")->text(), QString::fromUtf8("Dansk"));
}

// apps() is page 2, where the application rows live.
class ApplicationsPageTest : public SettingsPagesTest {
 protected:
  QWidget* apps() { return page(2); }
};

// With the only application terminated, the running list is empty, the noApps label shows, and no
// ignore boxes are built.
TEST_F(ApplicationsPageTest, AnEmptyListSaysHowToFillItAndHasNoBoxes) {
  sim.desktop.terminate(editor);
  advance(0.2);
  open(3);
  ASSERT_TRUE(core().runningApps().empty());
  EXPECT_TRUE(shown(child<QLabel>(apps(), "noApps")));
  EXPECT_TRUE(apps()->findChildren<QCheckBox*>("ignore").isEmpty());
}

// Accessible names are built from the application's name. Clicks write the ignore and keep lists
// at once, and clearing both through the controller unticks both boxes after a turn.
TEST_F(ApplicationsPageTest, IgnoreAndKeepBoxesWriteTheListsAndShowThem) {
  core().setCompatibilityMode(true);
  open(2);
  auto* row = child<ApplicationRow>(apps(), "app.org.example.editor");
  EXPECT_FALSE(shown(child<QLabel>(apps(), "noApps")));
  EXPECT_EQ(row->ignore()->accessibleName(), QString("Ignore Editor"));
  EXPECT_EQ(row->keep()->accessibleName(), QString("Keep Editor clear"));

  QTest::mouseClick(row->ignore(), Qt::LeftButton);
  QTest::mouseClick(row->keep(), Qt::LeftButton);
  EXPECT_TRUE(core().ignoredApps().contains("org.example.editor"));
  EXPECT_TRUE(core().companionApps().contains("org.example.editor"));
  nextTurn();
  EXPECT_TRUE(row->ignore()->isChecked());

  core().setIgnored("org.example.editor", false);
  core().setCompanion("org.example.editor", false);
  nextTurn();
  EXPECT_FALSE(row->ignore()->isChecked()) << "changed elsewhere, the boxes follow";
  EXPECT_FALSE(row->keep()->isChecked());
}

TEST_F(ApplicationsPageTest, RefreshRebuildsTheRowsFromTheControllersList) {
  open(2);
  const auto names = [&] {
    QStringList list;
    for (ApplicationRow* row : apps()->findChildren<ApplicationRow*>()) list << row->objectName();
    return list;
  };
  const auto before = names();
  // The desktop's own announcements wait on the simulated loop, which does
  // not run here: only "Refresh" changes the rows.
  const auto player = sim.desktop.addApp("org.example.player", "Player");
  sim.desktop.addWindow(player, "Queue", Rect{10, 10, 300, 200});
  nextTurn();
  EXPECT_EQ(names(), before);
  QTest::mouseClick(child<QPushButton>(apps(), "refreshApps"), Qt::LeftButton);
  nextTurn();
  EXPECT_TRUE(names().contains("app.org.example.player"));
  sim.desktop.terminate(player);
  nextTurn();
  EXPECT_TRUE(names().contains("app.org.example.player")) << "kept until the next refresh";
  QTest::mouseClick(child<QPushButton>(apps(), "refreshApps"), Qt::LeftButton);
  nextTurn();
  EXPECT_EQ(names(), before);
}

// A named icon file is used when it loads. A name the theme lacks, or a relative path, falls back
// to the generic icon, which is never null.
TEST(ApplicationIcon, TheDesktopEntrysIconComesFirstThenTheGenericOne) {
  const auto image = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
  const QString file = QString(NIMBRA_TEST_RESOURCES) + "/NimbraSandGrain.png";
  const QImage generic =
      image(applicationIcon(AppChoice{"org.example.none", "None", std::nullopt}));
  EXPECT_FALSE(generic.isNull()) << "an application without an icon still shows one";
  EXPECT_EQ(image(applicationIcon(AppChoice{"org.example.none", "None", file.toStdString()})),
            image(QIcon(file)))
      << "an icon file named by the entry";
  EXPECT_EQ(image(applicationIcon(AppChoice{"org.example.none", "None", "no-such-icon-anywhere"})),
            generic)
      << "an icon the theme does not have";
  EXPECT_EQ(image(applicationIcon(AppChoice{"org.example.none", "None", "relative/path.png"})),
            generic);
}

// The table accepts names up to 255 characters made of letters, digits, dots, hyphens, underscores
// and plus signs. It rejects 256 characters, the empty name, slashes, backslashes, "..", a leading
// dot, spaces, a newline, a tilde and non-ASCII bytes.
TEST(ApplicationIcon, OnlyThemeNamesAreLookedUpNeverPaths) {
  const struct {
    std::string name;
    bool themeName;
  } cases[] = {
      {"org.gnome.Calculator", true},
      {"firefox-esr", true},
      {"libreoffice7.5-writer", true},
      {"gtk+_demo", true},
      {"x", true},
      {std::string(255, 'a'), true},
      {std::string(256, 'a'), false},
      {"", false},
      {"/etc/passwd", false},
      {"/tmp/nimbra-fifo", false},
      {"../../x", false},
      {"..", false},
      {"a..b", false},
      {".hidden", false},
      {"icons/editor", false},
      {"editor\\x", false},
      {"editor x", false},
      {"editor\n", false},
      {"~root", false},
      {"\xc3\xa9" "diteur", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isThemeIconName(c.name), c.themeName) << c.name;
}

// A window's class is any text its program likes: a FIFO's path, a file of
// the system, a way up the folders. None of them is opened, and a FIFO named
// as the desktop entry's icon is not waited on either.
TEST(ApplicationIcon, AHostileNameNeverBlocksAndNeverOpensItsPath) {
  // A folder named by process id, so concurrent runs do not share one FIFO.
  const auto folder = std::filesystem::temp_directory_path() /
                      ("nimbra-icon-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const auto fifo = folder / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto image = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
  const QImage generic = image(applicationIcon(AppChoice{"org.example.none", "None", std::nullopt}));
  const QString picture = QString(NIMBRA_TEST_RESOURCES) + "/NimbraSandGrain.png";
  const std::vector<AppChoice> hostile = {
      {fifo.string(), "Fifo", std::nullopt},
      {"Fifo", "Fifo", fifo.string()},
      {"/etc/passwd", "Passwd", std::nullopt},
      {"../../x", "Up", std::nullopt},
      {picture.toStdString(), "Picture", std::nullopt},
  };
  for (const auto& app : hostile) {
    SCOPED_TRACE(app.name);
    // A watchdog lets a lookup stuck on the FIFO go (a writer ends the wait)
    // and says so.
    std::atomic<bool> done = false;
    std::atomic<bool> stuck = false;
    // Polls every 20 ms. After 5 seconds it tries to open the FIFO for writing without blocking,
    // which succeeds only while some reader holds it open. Success therefore marks the lookup as
    // stuck, and opening and closing a writer ends the reader's wait. It keeps trying until done
    // is set.
    std::thread watchdog([&] {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (!done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (std::chrono::steady_clock::now() < end) continue;
        const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) {
          stuck = true;
          close(writer);
        }
      }
    });
    // If the lookup ever opened the FIFO for reading, this call would block until the watchdog's
    // writer appears.
    const QImage shown = image(applicationIcon(app));
    done = true;
    watchdog.join();
    EXPECT_FALSE(stuck) << "the icon lookup waited on " << fifo;
    // Every name in the list must give exactly the generic icon, even the one that names a
    // readable picture.
    EXPECT_EQ(shown, generic) << "a class is never a file's path";
  }
  // Removes the FIFO and its folder, which the loop above leaves in place.
  std::filesystem::remove_all(folder);
}

// The label reads "Version", the build's version and the platform. A BuildInfo with nothing set
// falls back to 0.5.10.
TEST_F(SettingsPagesTest, AboutShowsTheBuildsVersionOrTheFallbackAndOpensTheSite) {
  open(3);
  const std::string version = aboutVersion(model->buildInfo());
  EXPECT_EQ(label(page(3), "aboutVersion").toStdString(), "Version " + version + " · Linux (X11)");
  EXPECT_EQ(aboutVersion(BuildInfo{}), "0.5.10");

  LinkCatcher catcher;
  // The handler is registered only around the click and removed before catcher goes out of scope,
  // so no handler outlives it.
  QDesktopServices::setUrlHandler("https", &catcher, "open");
  QTest::mouseClick(child<QPushButton>(page(3), "websiteLink"), Qt::LeftButton);
  QDesktopServices::unsetUrlHandler("https");
  EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl("https://brisval.example")});
}

// The note is fixed text, and the check button's enabled state mirrors whether the updater can
// check now.
TEST_F(SettingsPagesTest, UpdateCardOffersChecksForTheBuildsOwnFeed) {
  open(3);
  ASSERT_TRUE(model->updates().configurationIsValid()) << "the build carries its feed and key";
  EXPECT_EQ(
      label(page(3), "updatesNote"),
      QString("Once you allow it, NIMBRA checks for updates automatically in the background."));
  EXPECT_EQ(child<QWidget>(page(3), "checkForUpdates")->isEnabled(),
            model->updates().canCheckForUpdates());
}

}  // namespace
}  // namespace nimbra::ui

#include "SettingsPagesTest.moc"
