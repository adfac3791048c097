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
  publish(stationaryAvailable_, platform_.panels.capabilities().ordersBelowWindows,
          ControllerProperty::stationaryAvailable);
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
  observers_.push_back(
      ws.subscribe(WorkspaceEvent::windowsChanged, later(&NimbraController::windowsChanged)));
  observers_.push_back(platform_.system.subscribe(SystemPreferencesEvent::motionChanged,
                                                  later(&NimbraController::applyAnimations)));

  restartMonitorClock();
  options_.printLine(std::string("[NIMBRA] Menu-bar controls started; Accessibility granted: ") +
                     (hasAccessibility_ ? "true" : "false"));
  refresh();
}

void NimbraController::screensChanged() {
  const Batch batch(*this);
  renderer_->rebuildScreens();
  refresh();
}

// Compatibility mode follows a moving window on a 30 Hz clock. A stationary
// pass is due at most every 0.14 s, which on that clock is every fifth tick,
// so the stationary clock ticks only then: the same passes without the four
// idle wake-ups in between. Exactly one clock runs at any time.
void NimbraController::startMonitorTimer(MonitorCadence cadence) {
  if (!hasStarted_) return;
  monitorCadence_ = cadence;
  int ticks = 1;
  if (cadence == MonitorCadence::stationary) ticks = kTicksPerStationaryPass;
  if (cadence == MonitorCadence::heartbeat) ticks = kTicksPerHeartbeat;
  const Duration interval = seconds(kMonitorTickSeconds * ticks);
  monitorTimer_ =
      platform_.loop.repeat(interval, seconds(0.005), later(&NimbraController::monitorTick));
}

// On start and on a mode switch, compatibility mode begins fast, so a window
// the user is moving right now is followed; the quiet second counts from here.
void NimbraController::restartMonitorClock() {
  lastWindowChange_ = platform_.loop.now();
  startMonitorTimer(usesCompatibilityMode() ? MonitorCadence::fast : MonitorCadence::stationary);
}

void NimbraController::switchRenderers(bool clockChanges) {
  if (clockChanges) restartMonitorClock();
  renderer_->hide();
  compatibilityRenderer_->hide();
  ++sampleGeneration_;  // reads in flight answer into a stale generation
}

void NimbraController::monitorTick() {
  const Batch batch(*this);
  if (usesCompatibilityMode()) {
    // A desktop that announces every window change needs no 30 Hz poll while
    // nothing moves: after a quiet second the clock slows to a heartbeat
    // twice a second, whose ticks still run a pass for anything the desktop
    // did not announce.
    const bool quiet = platform_.loop.now() - lastWindowChange_ > kQuietBeforeSlowClock;
    if (monitorCadence_ == MonitorCadence::fast && quiet &&
        platform_.workspace.announcesWindowChanges()) {
      startMonitorTimer(MonitorCadence::heartbeat);
    }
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

// Stationary mode ignores window changes: its panels cover whole screens
// below the locked window, so a move changes nothing they draw, and a
// restack comes as stackingChanged.
void NimbraController::windowsChanged() {
  if (!usesCompatibilityMode() || !isEnabled_) return;
  lastWindowChange_ = platform_.loop.now();
  if (monitorCadence_ == MonitorCadence::fast) return;  // the next tick follows
  // The first move after a quiet spell is followed at once, not a tick later.
  startMonitorTimer(MonitorCadence::fast);
  refresh();
}

}  // namespace nimbra
