#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "controller/NimbraController.h"
#include "backends/sim/SimPlatform.h"

namespace nimbra::testing {

// A small desktop: an editor with a document window in front of a browser
// page, the program itself running, and a controller over it.
class ControllerFixture : public ::testing::Test {
 protected:
  sim::SimPlatform sim;
  sim::SimDesktop& desktop = sim.desktop;
  std::shared_ptr<MemorySettingsStore> store = sim.settings.store("com.brisval.nimbra");
  std::vector<std::string> printed;
  std::vector<std::string> logged;
  std::map<ControllerProperty, int> announced;
  std::shared_ptr<NimbraController> controller;
  Connection announcements;

  ProcessID browser = desktop.addApp("com.example.browser", "Browser");
  ProcessID editor = desktop.addApp("com.example.editor", "Editor");
  WindowNumber page = desktop.addWindow(browser, "Page", Rect{0, 0, 1200, 900});
  WindowNumber doc = desktop.addWindow(editor, "Doc", Rect{100, 100, 800, 600});

  ControllerFixture() {
    desktop.addOwnApp();
    desktop.setFrontmost(editor);
  }

  void make() {
    ControllerOptions options = ControllerOptions::defaults();
    options.printLine = [this](const std::string& l) { printed.push_back(l); };
    options.logLine = [this](const std::string& l) { logged.push_back(l); };
    controller = NimbraController::create(platformBundle, options);
    announcements = controller->changed.connect([this](ControllerProperty p) { ++announced[p]; });
  }
  void makeAndStart() {
    make();
    controller->start();
    sim.settle();
  }
  int count(ControllerProperty p) const {
    auto it = announced.find(p);
    return it == announced.end() ? 0 : it->second;
  }
  // Panels the program shows now, and whether each sits directly below `anchor`.
  std::vector<sim::SimPanelRecord> visiblePanels() const {
    auto panels = desktop.livePanels();
    std::erase_if(panels, [](const sim::SimPanelRecord& p) { return !p.visible; });
    return panels;
  }
  bool panelsDirectlyBelow(WindowNumber anchor) const {
    const auto order = desktop.stackingOrder();
    const auto panels = visiblePanels();
    if (panels.empty()) return false;
    auto it = std::find(order.begin(), order.end(), anchor);
    if (it == order.end()) return false;
    for (std::size_t i = 0; i < panels.size(); ++i) {
      ++it;
      if (it == order.end()) return false;
      const bool isPanel =
          std::any_of(panels.begin(), panels.end(),
                      [&](const sim::SimPanelRecord& p) { return p.number == *it; });
      if (!isPanel) return false;
    }
    return true;
  }
  void advance(double s) {
    sim.loop.advanceSeconds(s);
    sim.settle();
  }
  // The interval of the monitor clock; exactly one clock must run.
  Duration monitorClock() const {
    const auto timers = sim.loop.activeTimers();
    EXPECT_EQ(timers.size(), 1u) << "exactly one monitor clock";
    return timers.empty() ? Duration::zero() : timers.front().interval;
  }
  // Monitor passes in the next `s` seconds (reads on work queues stay out).
  std::uint64_t passesIn(double s) {
    const auto before = controller->passCount();
    sim.loop.advanceSeconds(s);
    return controller->passCount() - before;
  }

  Platform platformBundle = sim.platform();
};

}  // namespace nimbra::testing
