// Renders the panel and the settings window as a person sees them, for
// looking at, on the simulated desktop: the panel collapsed and with "More
// options" open, and every settings page. Writes PNGs named
// "<look>-panel-collapsed.png", "<look>-settings-page0.png", ... into the
// folder given as the first argument and prints their paths. The looks:
//   (default)      light, dark, arabic (right to left) and no-stationary (a
//                  desktop where the backdrop cannot sit below a window)
//   --pseudo       pseudo: the pseudo-language, every text longer
//   --languages    each interface language by its code, and pseudo

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <iostream>
#include <memory>
#include <vector>

#include "SampleDesktop.h"
#include "ScreenshotLook.h"
#include "SettingsScreenshots.h"
#include "appmodel/AppModel.h"
#include "backends/sim/SimPlatform.h"
#include "ui/ModelBinding.h"
#include "ui/panel/MenuContentView.h"
#include "ui/panel/MoreOptions.h"

namespace nimbra::ui {
namespace {

// The panel as it floats on a screen: over the demonstration's wallpaper
// when NIMBRA_SCREENSHOT_DESKTOP names it (scripts/screenshots does), else
// over a soft desktop-like ground.
QImage framed(MenuContentView& view, bool light) {
  const QImage panel = view.grab().toImage();
  QImage canvas(panel.width() + 48, panel.height() + 48, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&canvas);
  static const QImage desktop(qEnvironmentVariable("NIMBRA_SCREENSHOT_DESKTOP"));
  if (!desktop.isNull()) {
    // The wallpaper's right-hand part, where a tray's panel opens.
    const QImage cover = desktop.scaledToHeight(canvas.height(), Qt::SmoothTransformation);
    painter.drawImage(0, 0, cover, std::max(0, cover.width() - canvas.width()), 0);
  } else {
    QLinearGradient ground(0, 0, canvas.width(), canvas.height());
    ground.setColorAt(0, light ? QColor(196, 210, 228) : QColor(36, 44, 58));
    ground.setColorAt(1, light ? QColor(226, 214, 204) : QColor(20, 24, 32));
    painter.fillRect(canvas.rect(), ground);
  }
  painter.drawImage(24, 24, panel);
  return canvas;
}

std::vector<ScreenshotLook> looksFor(const QString& option) {
  const ScreenshotLook pseudo{"pseudo", NimbraAppearanceMode::light, NimbraLanguage::english, true};
  if (option == "--pseudo") return {pseudo};
  if (option == "--languages") {
    std::vector<ScreenshotLook> looks;
    for (NimbraLanguage language : kAllLanguages) {
      if (language == NimbraLanguage::automatic) continue;
      looks.push_back({QString::fromStdString(std::string(languageCode(language))),
                       NimbraAppearanceMode::light, language});
    }
    looks.push_back(pseudo);
    return looks;
  }
  return {{"light", NimbraAppearanceMode::light, NimbraLanguage::english},
          {"dark", NimbraAppearanceMode::dark, NimbraLanguage::english, false, true},
          {"arabic", NimbraAppearanceMode::light, NimbraLanguage::arabic},
          {"no-stationary", NimbraAppearanceMode::light, NimbraLanguage::english, false, false,
           true}};
}

int renderPanels(const std::vector<ScreenshotLook>& looks, const QString& folder,
                 const QString& resources) {
  QDir().mkpath(folder);
  for (const ScreenshotLook& look : looks) {
    for (bool expanded : {false, true}) {
      sim::SimPlatform sim;
      applyDesktop(sim.desktop, look);
      auto model = sampleModel(sim, resources);
      applyLook(*model, look);
      model->controller().setIsEnabled(true);
      settle(sim);
      ModelBinding binding(*model);
      MenuContentView view(binding);
      view.resize(MenuContentView::kWidth, MenuContentView::panelHeight(900));
      view.show();
      if (auto* more = view.findChild<MoreOptions*>()) more->setExpanded(expanded);
      settle(sim);
      // Open, the section lies below the fold: show it as a person scrolls to it.
      if (auto* scroll = view.findChild<QScrollArea*>("panelScroll"); scroll && expanded) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        settle(sim);
      }
      const QString path = QDir(folder).filePath(
          QString("%1-panel-%2.png").arg(look.name, expanded ? "expanded" : "collapsed"));
      if (!framed(view, look.mode != NimbraAppearanceMode::dark).save(path)) {
        std::cerr << "cannot write " << path.toStdString() << std::endl;
        return 1;
      }
      std::cout << path.toStdString() << std::endl;
    }
  }
  return 0;
}

}  // namespace
}  // namespace nimbra::ui

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: panel_screenshots <output folder> <resources folder> "
                 "[--pseudo | --languages]"
              << std::endl;
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]),
                resources = QString::fromLocal8Bit(argv[2]);
  const auto looks = nimbra::ui::looksFor(argc == 4 ? QString::fromLocal8Bit(argv[3]) : QString());
  if (const int failed = nimbra::ui::renderPanels(looks, folder, resources)) return failed;
  return nimbra::ui::renderSettingsScreenshots(looks, folder, resources);
}
