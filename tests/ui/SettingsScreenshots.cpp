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

struct Look {
  const char* name;
  NimbraAppearanceMode mode;
  NimbraLanguage language;
  bool compatibility;
};

bool renderPage(const Look& look, int page, const QString& folder, const QString& resources) {
  sim::SimPlatform sim;
  auto model = sampleModel(sim, resources);
  model->appearance().setMode(look.mode);
  model->language().setSelection(look.language);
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
      QDir(folder).filePath(QString("settings-%1-page%2.png").arg(look.name).arg(page));
  if (!window.grab().save(path)) {
    std::cerr << "cannot write " << path.toStdString() << std::endl;
    return false;
  }
  std::cout << path.toStdString() << std::endl;
  return true;
}

}  // namespace

int renderSettingsScreenshots(const QString& folder, const QString& resources) {
  const Look looks[] = {{"light", NimbraAppearanceMode::light, NimbraLanguage::english, false},
                        {"dark", NimbraAppearanceMode::dark, NimbraLanguage::english, true},
                        {"arabic", NimbraAppearanceMode::light, NimbraLanguage::arabic, false}};
  QDir().mkpath(folder);
  for (const Look& look : looks) {
    for (int page = 0; page < 4; ++page) {
      if (!renderPage(look, page, folder, resources)) return 1;
    }
  }
  return 0;
}

}  // namespace nimbra::ui
