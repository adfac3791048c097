/*
 * Renders screenshots of the settings window. For each look and each of the four pages, it builds
 * a fresh simulated platform and sample model, applies the look, opens the window on that page,
 * grows the window to the page's full height and writes a PNG. Page 1 also gets a picture of its
 * language menu. A new simulation per page keeps one page's state from leaking into the next, and
 * settle runs after each change so the window has laid out before it is grabbed. The first failed
 * write stops the run with 1.
 */
#include "SettingsScreenshots.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPixmap>
#include <QScrollArea>
#include <algorithm>
#include <iostream>
#include <memory>

#include "SampleDesktop.h"
#include "appmodel/AppModel.h"
#include "backends/sim/SimPlatform.h"
#include "ui/ModelBinding.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/SettingsWindowManager.h"

namespace nimbra::ui {
namespace {

// Prints the written path to stdout on success and an error to stderr otherwise, so callers only
// need the returned bool.
bool save(const QPixmap& picture, const QString& path) {
  if (!picture.save(path)) {
    std::cerr << "cannot write " << path.toStdString() << std::endl;
    return false;
  }
  std::cout << path.toStdString() << std::endl;
  return true;
}

// The language picker's menu, which lists every language by its own name.
QPixmap languageMenu(QWidget& window) {
  auto* menu = window.findChild<QMenu*>(QStringLiteral("languageMenu"));
  // A window without a menu of this object name gives a null pixmap, which renderPage treats as
  // nothing to save rather than as a failure.
  if (menu == nullptr) return {};
  // Sizes the unshown menu to its contents before it is grabbed.
  menu->adjustSize();
  return menu->grab();
}

bool renderPage(const ScreenshotLook& look, int page, const QString& folder,
                const QString& resources) {
  sim::SimPlatform sim;
  applyDesktop(sim.desktop, look);
  auto model = sampleModel(sim, resources);
  applyLook(*model, look);
  model->controller().setIsEnabled(true);
  model->controller().setCompatibilityMode(look.compatibility);
  model->controller().updateRunningApps();
  // In compatibility mode one app is marked ignored, so those shots include an ignored entry.
  if (look.compatibility) model->controller().setIgnored("org.example.browser", true);
  settle(sim);
  ModelBinding binding(*model);
  SettingsWindowManager manager(binding);
  manager.show(page);
  settle(sim);
  // As tall as the page, so the whole page is in the picture.
  QWidget& window = *manager.window();
  // The height the scroll area's content asks for. The window never shrinks below kHeight, so a
  // page shorter than kHeight keeps the default height.
  const int content = manager.view()->pageColumn()->widget()->sizeHint().height();
  window.resize(SettingsWindowManager::kWidth, std::max(SettingsWindowManager::kHeight, content));
  settle(sim);
  const QDir out(folder);
  if (!save(window.grab(),
            out.filePath(QString("%1-settings-page%2.png").arg(look.name).arg(page))))
    return false;
  if (page != 1) return true;  // the Appearance page holds the language picker
  const QPixmap menu = languageMenu(window);
  // A missing language menu still counts as success: only a file that cannot be written fails the
  // run.
  return menu.isNull() ||
         save(menu, out.filePath(QString("%1-settings-language-menu.png").arg(look.name)));
}

}  // namespace

int renderSettingsScreenshots(const std::vector<ScreenshotLook>& looks, const QString& folder,
                              const QString& resources) {
  // mkpath also succeeds when the folder already exists. Its result is not checked, so a folder
  // that cannot be made shows up as the first failed save.
  QDir().mkpath(folder);
  for (const ScreenshotLook& look : looks) {
    for (int page = 0; page < 4; ++page) {
      if (!renderPage(look, page, folder, resources)) return 1;
    }
  }
  return 0;
}

}  // namespace nimbra::ui
