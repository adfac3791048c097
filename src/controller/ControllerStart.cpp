#include "controller/NimbraController.h"

namespace nimbra {

std::function<void()> NimbraController::whileAlive(void (NimbraController::*member)()) {
  return life_.guard([this, member] { (this->*member)(); });
}

std::function<void()> NimbraController::later(void (NimbraController::*member)()) {
  return [&loop = platform_.loop, task = whileAlive(member)] { loop.post(task); };
}

void NimbraController::start() {
  const Batch batch(*this);
  if (hasStarted_) {
    refresh();
    return;
  }
  hasStarted_ = true;
  options_.printLine("[NIMBRA] Starting v0.4.8 \u2013 Expanded Tints");

  renderer_->setOnStatus(life_.guard([this](NimbraBackdropStatus status) {
    const Batch batch(*this);
    publish(backdropStatus_, status, ControllerProperty::backdropStatus);
  }));
  publish(glassNotice_, glassNoticeFor(platform_.panels.capabilities()),
          ControllerProperty::glassNotice);
  publish(hasAccessibility_, accessibility_.hasPermission(), ControllerProperty::hasAccessibility);
  publish(launchAtLogin_, platform_.loginItems.status() == LoginItemStatus::enabled,
          ControllerProperty::launchAtLogin);
  updateRunningApps();
  publish(hotkeyAvailable_, hotkey_->registerShortcut(), ControllerProperty::hotkeyAvailable);

  // Observers never act inline: each hands its work to a later turn of the
  // main loop, and that work does nothing once the controller is gone.
  auto& ws = platform_.workspace;
  observers_.push_back(
      ws.subscribe(WorkspaceEvent::applicationActivated, later(&NimbraController::refresh)));
  observers_.push_back(ws.subscribe(WorkspaceEvent::applicationLaunched,
                                    later(&NimbraController::updateRunningApps)));
  observers_.push_back(ws.subscribe(WorkspaceEvent::applicationTerminated,
                                    later(&NimbraController::updateRunningApps)));
  observers_.push_back(
      ws.subscribe(WorkspaceEvent::screensChanged, later(&NimbraController::screensChanged)));
  observers_.push_back(
      ws.subscribe(WorkspaceEvent::stackingChanged, later(&NimbraController::recheckOrdering)));
  observers_.push_back(ws.subscribe(WorkspaceEvent::capabilitiesChanged,
                                    later(&NimbraController::capabilitiesChanged)));

  startMonitorTimer();
  options_.printLine(std::string("[NIMBRA] Menu-bar controls started; Accessibility granted: ") +
                     (hasAccessibility_ ? "true" : "false"));
  refresh();
}

void NimbraController::screensChanged() {
  const Batch batch(*this);
  renderer_->rebuildScreens();
  refresh();
}

// Compatibility mode ticks 30 times a second. A stationary pass is due at
// most every 0.14 s, which on that clock is every fifth tick, so the
// stationary clock ticks only then: the same passes without the four idle
// wake-ups in between.
void NimbraController::startMonitorTimer() {
  if (!hasStarted_) return;
  const Duration interval = compatibilityMode_
                                ? seconds(kMonitorTickSeconds)
                                : seconds(kMonitorTickSeconds * kTicksPerStationaryPass);
  monitorTimer_ =
      platform_.loop.repeat(interval, seconds(0.005), later(&NimbraController::monitorTick));
}

void NimbraController::monitorTick() {
  const Batch batch(*this);
  if (compatibilityMode_) {
    // The cut-out follows a moving window: every tick.
    refresh();
    return;
  }
  const TimePoint now = platform_.loop.now();
  if (now - lastStationaryUpdate_ >= kStationaryInterval) {
    lastStationaryUpdate_ = now;
    refresh();
  }
}

}  // namespace nimbra
