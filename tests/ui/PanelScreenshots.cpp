// Renders the panel as a person sees it, for looking at: collapsed and with
// "More options" open, in the light and dark looks and in a right-to-left
// language, on the simulated desktop. Writes PNGs into the folder given as
// the first argument and prints their paths.

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <iostream>
#include <memory>

#include "SampleDesktop.h"
#include "SettingsScreenshots.h"
#include "appmodel/AppModel.h"
#include "platform/sim/SimPlatform.h"
#include "ui/ModelBinding.h"
#include "ui/panel/MenuContentView.h"
#include "ui/panel/MoreOptions.h"

namespace nimbra::ui {
namespace {

struct Look {
  const char* name;
  NimbraAppearanceMode mode;
  NimbraLanguage language;
};

// The panel over a soft desktop-like ground, as it floats on a screen.
QImage framed(MenuContentView& view, bool light) {
  const QImage panel = view.grab().toImage();
  QImage canvas(panel.width() + 48, panel.height() + 48, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&canvas);
  QLinearGradient ground(0, 0, canvas.width(), canvas.height());
  ground.setColorAt(0, light ? QColor(196, 210, 228) : QColor(36, 44, 58));
  ground.setColorAt(1, light ? QColor(226, 214, 204) : QColor(20, 24, 32));
  painter.fillRect(canvas.rect(), ground);
  painter.drawImage(24, 24, panel);
  return canvas;
}

int render(const QString& folder, const QString& resources) {
  const Look looks[] = {{"light", NimbraAppearanceMode::light, NimbraLanguage::english},
                        {"dark", NimbraAppearanceMode::dark, NimbraLanguage::english},
                        {"arabic", NimbraAppearanceMode::light, NimbraLanguage::arabic}};
  QDir().mkpath(folder);
  for (const Look& look : looks) {
    for (bool expanded : {false, true}) {
      sim::SimPlatform sim;
      auto model = sampleModel(sim, resources);
      model->appearance().setMode(look.mode);
      model->language().setSelection(look.language);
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
          QString("panel-%1-%2.png").arg(look.name, expanded ? "expanded" : "collapsed"));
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
  if (argc < 3) {
    std::cerr << "usage: panel_screenshots <output folder> <resources folder>" << std::endl;
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]),
                resources = QString::fromLocal8Bit(argv[2]);
  if (const int failed = nimbra::ui::render(folder, resources)) return failed;
  return nimbra::ui::renderSettingsScreenshots(folder, resources);
}
