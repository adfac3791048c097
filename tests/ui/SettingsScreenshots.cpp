#include "SettingsScreenshots.h"

#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <algorithm>
#include <iostream>
#include <memory>

#include "SampleDesktop.h"
#include "appmodel/AppModel.h"
#include "platform/sim/SimPlatform.h"
#include "ui/ModelBinding.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/SettingsWindowManager.h"

namespace nimbra::ui {
namespace {

bool renderPage(const ScreenshotLook& look, int page, const QString& folder,
                const QString& resources) {
  sim::SimPlatform sim;
  auto model = sampleModel(sim, resources);
  applyLook(*model, look);
  model->controller().setIsEnabled(true);
  model->controller().setCompatibilityMode(look.compatibility);
  model->controller().updateRunningApps();
  if (look.compatibility) model->controller().setIgnored("org.example.browser", true);
  settle(sim);
  ModelBinding binding(*model);
  SettingsWindowManager manager(binding);
  manager.show(page);
  settle(sim);
  // As tall as the page, so the whole page is in the picture.
  QWidget& window = *manager.window();
  const int content = manager.view()->pageColumn()->widget()->sizeHint().height();
  window.resize(SettingsWindowManager::kWidth, std::max(SettingsWindowManager::kHeight, content));
  settle(sim);
  const QString path =
      QDir(folder).filePath(QString("%1-settings-page%2.png").arg(look.name).arg(page));
  if (!window.grab().save(path)) {
    std::cerr << "cannot write " << path.toStdString() << std::endl;
    return false;
  }
  std::cout << path.toStdString() << std::endl;
  return true;
}

}  // namespace

int renderSettingsScreenshots(const std::vector<ScreenshotLook>& looks, const QString& folder,
                              const QString& resources) {
  QDir().mkpath(folder);
  for (const ScreenshotLook& look : looks) {
    for (int page = 0; page < 4; ++page) {
      if (!renderPage(look, page, folder, resources)) return 1;
    }
  }
  return 0;
}

}  // namespace nimbra::ui
