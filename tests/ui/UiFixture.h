#pragma once

// The program's model on the simulated desktop with the binding over it, for
// the interface's widget tests: an editor in front, started, one turn run.

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <string>

#include "appmodel/AppModel.h"
#include "backends/sim/SimPlatform.h"
#include "ui/ModelBinding.h"

namespace nimbra::ui {

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() {
    sim.desktop.addOwnApp();
    editor = sim.desktop.addApp("org.example.editor", "Editor");
    sim.desktop.addWindow(editor, "notes.txt", Rect{100, 100, 800, 600});
    sim.desktop.setFrontmost(editor);
    AppModelOptions options;
    options.controller.printLine = [](const std::string&) {};
    options.controller.logLine = [](const std::string&) {};
    options.resourcesDirectory = std::string(NIMBRA_TEST_RESOURCES);
    model = std::make_unique<AppModel>(sim.platform(), std::move(options));
    model->start();
    advance(0.5);
    binding = std::make_unique<ModelBinding>(*model);
  }

  // Virtual time on the simulated desktop, then what the binding tells the
  // views on the next turn of Qt's loop.
  void advance(double seconds) {
    sim.loop.advanceSeconds(seconds);
    sim.settle();
    nextTurn();
  }
  static void nextTurn() {
    QApplication::processEvents();
    QApplication::processEvents();
  }
  NimbraController& core() { return model->controller(); }

  sim::SimPlatform sim;
  ProcessID editor = 0;
  std::unique_ptr<AppModel> model;
  std::unique_ptr<ModelBinding> binding;
};

}  // namespace nimbra::ui
