/*
 * Registers the diagnostic requests by name in the handlers' diagnostics table. The mode and lock
 * requests act on the model's controller, and timing reads the main loop's measurements and then
 * resets them. Each handler receives the request's argument string and returns the reply text, and
 * errors start with "error:". The lambdas hold references to the model and the loop, so both must
 * outlive the handlers.
 */
#include "app/DiagnosticControls.h"

#include <algorithm>
#include <charconv>

namespace nimbra::app {

namespace {

std::string currentMode(const NimbraController& controller) {
  return controller.compatibilityMode() ? "compatibility" : "stationary";
}

std::string switchMode(NimbraController& controller, const std::string& argument) {
  // An empty argument only asks for the current mode. Any other word is refused and leaves the
  // mode unchanged.
  if (argument == "stationary" || argument == "compatibility") {
    controller.setCompatibilityMode(argument == "compatibility");
  } else if (!argument.empty()) {
    return "error: mode is stationary or compatibility";
  }
  return currentMode(controller);
}

// Only the windows the panel would offer can be locked, so a number the
// user could not pick is refused rather than forced on the controller.
std::string lockWindow(NimbraController& controller, const std::string& argument) {
  WindowNumber id = 0;
  const auto* end = argument.data() + argument.size();
  // The whole argument must parse as a number above zero: "12" passes, "12a" stops short of end,
  // and "0" fails the id check.
  const auto [rest, problem] = std::from_chars(argument.data(), end, id);
  if (argument.empty() || problem != std::errc() || rest != end || id <= 0)
    return "error: lock takes a window number";
  // The list is refreshed first, so a window opened since the panel last looked can still be
  // matched.
  controller.reloadFocusWindows();
  const auto& choices = controller.availableFocusWindows();
  const auto it = std::ranges::find(choices, id, &NimbraWindowChoice::id);
  if (it == choices.end()) return "error: window " + argument + " cannot be locked";
  controller.selectFocusWindow(*it);
  return "locked " + argument;
}

}  // namespace

void addDiagnosticControls(ControlHandlers& handlers, AppModel& model, TimedMainLoop& loop) {
  handlers.diagnostics["mode"] = [&model](const std::string& argument) {
    return switchMode(model.controller(), argument);
  };
  handlers.diagnostics["lock"] = [&model](const std::string& argument) {
    return lockWindow(model.controller(), argument);
  };
  handlers.diagnostics["timing"] = [&loop](const std::string& argument) {
    if (!argument.empty()) return std::string("error: timing takes no argument");
    // The slowest task by name, then every kind of task: "name longest/count".
    const auto reply = "slowest-task-us " + std::to_string(loop.slowestTask().count()) + " (" +
                       loop.slowestName() + ") p99-us " +
                       std::to_string(loop.percentile99().count()) + " tasks " +
                       std::to_string(loop.tasksRun()) + "; " + loop.byName();
    // The reset comes after the reply is built, so each timing request reports only what ran since
    // the previous one.
    loop.restart();
    return reply;
  };
}

}  // namespace nimbra::app
