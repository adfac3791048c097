/*
 * Plays a fixed script against the simulated platform. It sets up three windows of two
 * applications, builds the app model on that platform, then advances simulated time in 20 ms
 * ticks, running each script step once its time is reached. A handler on the controller's changed
 * signal prints the locked window and the status line when they change, each stamped with desktop
 * time. The shared controller is set for the run and cleared before the function returns 0.
 */
#include "app/HeadlessDriver.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "BuildSettings.h"
#include "appmodel/AppModel.h"
#include "backends/sim/SimPlatform.h"
#include "preferences/Environment.h"
#include "preferences/PreferredLanguages.h"
#include "preferences/ResourceLocator.h"

namespace nimbra::app {

namespace {

struct Step {
  double at;  // desktop time, seconds
  const char* says;
  std::function<void()> act;
};

std::string clock(TimePoint t) {
  char text[32];
  // Desktop time in seconds, six characters wide with two decimals: 1.5 s prints as "  1.50s".
  std::snprintf(text, sizeof text, "%6.2fs", toSeconds(t.time_since_epoch()));
  return text;
}

}  // namespace

int runHeadlessDriver(const DriverOptions& options, std::ostream& out) {
  sim::SimPlatform sim;
  auto& desktop = sim.desktop;
  desktop.addOwnApp();
  sim.system.setPreferredLanguages(preferredLanguagesFromEnvironment(processEnvironment()));
  const auto browser = desktop.addApp("org.example.browser", "Browser");
  const auto editor = desktop.addApp("org.example.editor", "Editor");
  desktop.addWindow(browser, "Start Page", Rect{0, 0, 1400, 950});
  desktop.addWindow(browser, "Downloads", Rect{900, 500, 500, 400});
  desktop.addWindow(editor, "notes.txt", Rect{200, 150, 900, 700});
  desktop.setFrontmost(editor);
  // The demonstration starts switched off and never touches the user's files.
  sim.settings.store(build::identifier)->put("isEnabled", false);

  AppModelOptions modelOptions;
  modelOptions.controller.printLine = [&out](const std::string& line) { out << line << std::endl; };
  // Log lines go to the same stream as printed lines.
  modelOptions.controller.logLine = modelOptions.controller.printLine;
  modelOptions.resourcesDirectory = findResourcesDirectory(processEnvironment(), options.executableDir);
  AppModel model(sim.platform(), std::move(modelOptions));
  auto& controller = model.sharedController();
  NimbraController::setShared(controller);

  auto statusLine = controller->changed.connect([&](ControllerProperty p) {
    // Only a lock that names a window is printed; clearing the lock prints nothing.
    if (p == ControllerProperty::pinnedWindow && controller->pinnedWindow()) {
      out << clock(sim.loop.now()) << "  locked: " << controller->pinnedWindow()->displayName() << std::endl;
    }
    if (p == ControllerProperty::backdropStatus || p == ControllerProperty::glassNotice) {
      out << clock(sim.loop.now()) << "  status: " << model.statusLine() << std::endl;
    }
  });

  const std::vector<Step> script = {
      {0.0, "the program starts", [&] { model.start(); }},
      {0.5, "the backdrop is switched on", [&] { controller->setIsEnabled(true); }},
      {1.5, "the user brings the browser to the front", [&] { desktop.activateByUser(browser); }},
      {2.5, "the user picks the preset Deep", [&] { controller->applyPreset(NimbraPreset::deep); }},
      {3.0, "compatibility mode, without the accessibility permission", [&] { controller->setCompatibilityMode(true); }},
      {3.5, "the permission is granted", [&] { sim.accessibility.setTrusted(true); }},
      {4.2, "back to the stationary backdrop", [&] { controller->setCompatibilityMode(false); }},
      {4.6, "the shortcut Control-Alt-Super-F is pressed",
       [&] { sim.hotkeys.press(Key::f, kControl | kOption | kCommand); }},
  };

  const Duration step = std::chrono::milliseconds(20);
  auto next = script.begin();
  while (toSeconds(sim.loop.now().time_since_epoch()) < options.duration) {
    // Every step whose time has passed runs before the next tick. For example, the step at 0.5 s
    // runs at the first tick at or after 0.5 s, and steps timed past the duration never run.
    while (next != script.end() && toSeconds(sim.loop.now().time_since_epoch()) >= next->at) {
      out << clock(sim.loop.now()) << "  > " << next->says << std::endl;
      next->act();
      ++next;
    }
    sim.loop.advance(step);
    sim.settle();
    // Desktop time advances either way, so realTime changes only the pace and not what is printed.
    if (options.realTime) std::this_thread::sleep_for(step);
  }
  std::size_t shownPanels = 0;
  // Only live panels marked visible are counted.
  for (const auto& panel : desktop.livePanels()) shownPanels += panel.visible ? 1 : 0;
  out << clock(sim.loop.now()) << "  done: backdrop " << (controller->isEnabled() ? "on" : "off") << ", "
      << shownPanels << " panel(s) shown" << std::endl;
  // The shared controller is cleared before the model and the controller go out of scope.
  NimbraController::setShared(nullptr);
  return 0;
}

}  // namespace nimbra::app
