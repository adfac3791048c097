#pragma once

// The simulated desktop the screenshots are taken on: an editor in front, a
// browser and a terminal behind it, so that the window menu, the lock and the
// applications list have names to show.

#include <QApplication>
#include <QString>
#include <memory>
#include <string>

#include "appmodel/AppModel.h"
#include "backends/sim/SimPlatform.h"

namespace nimbra::ui {

inline std::unique_ptr<AppModel> sampleModel(sim::SimPlatform& sim, const QString& resources) {
  sim.desktop.addOwnApp();
  const auto editor = sim.desktop.addApp("org.example.editor", "Editor");
  sim.desktop.addWindow(editor, "Chapter 3 — Draft.txt", Rect{120, 90, 900, 640});
  const auto browser = sim.desktop.addApp("org.example.browser", "Browser");
  sim.desktop.addWindow(browser, "Research notes", Rect{300, 160, 1000, 700});
  const auto terminal = sim.desktop.addApp("org.gnome.Terminal", "Terminal");
  sim.desktop.addWindow(terminal, "~", Rect{200, 200, 700, 400});
  sim.desktop.setFrontmost(editor);
  AppModelOptions options;
  options.controller.printLine = [](const std::string&) {};
  options.controller.logLine = [](const std::string&) {};
  options.resourcesDirectory = resources.toStdString();
  auto model = std::make_unique<AppModel>(sim.platform(), std::move(options));
  model->start();
  return model;
}

// A second of the desktop's time, then what the views make of it.
inline void settle(sim::SimPlatform& sim) {
  sim.loop.advanceSeconds(1);
  sim.settle();
  QApplication::processEvents();
  QApplication::processEvents();
}

}  // namespace nimbra::ui
