#include "controller/NimbraController.h"
#include "platform/TaskLabel.h"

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
  TaskLabel::name("screens changed");
  const Batch batch(*this);
  renderer_->rebuildScreens();
  refresh();
}

// Compatibility mode follows a moving window on a 30 Hz clock. A stationary
// pass is due at most every 0.14 s, which on that clock is every fifth tick,
// so the stationary clock ticks only then: the same passes without the four
// idle wake-ups in between. Exactly one clock runs at any time.
//
// Polling is what a desktop that announces no window changes needs. One
// that announces them (windows, focus, stacking, screens, compositor) lets
// the clock rest while it is still and the backdrop is settled: a safety
// pass every two seconds for whatever it might not announce, and the usual
// rate again from the next announced change.
void NimbraController::startMonitorTimer(MonitorCadence cadence) {
  if (!hasStarted_) return;
  monitorCadence_ = cadence;
  Duration interval = kRestingPassInterval;
  if (cadence == MonitorCadence::stationary) interval = seconds(kMonitorTickSeconds * kTicksPerStationaryPass);
  if (cadence == MonitorCadence::fast) interval = seconds(kMonitorTickSeconds);
  monitorTimer_ =
      platform_.loop.repeat(interval, seconds(0.005), later(&NimbraController::monitorTick));
}

// On start and on a mode switch, compatibility mode begins fast, so a window
// the user is moving right now is followed; the quiet second counts from here.
void NimbraController::restartMonitorClock() {
  lastChange_ = platform_.loop.now();
  startMonitorTimer(usesCompatibilityMode() ? MonitorCadence::fast : MonitorCadence::stationary);
}

void NimbraController::wakeMonitorClock() {
  lastChange_ = platform_.loop.now();
  if (monitorCadence_ == MonitorCadence::resting) restartMonitorClock();
}

bool NimbraController::mayRest() const {
  if (!platform_.workspace.announcesWindowChanges()) return false;
  if (platform_.loop.now() - lastChange_ <= kQuietBeforeSlowClock) return false;
  if (!isEnabled_) return true;
  // A locked window briefly missing is counted pass by pass; one gone for
  // good comes back with an announcement.
  const bool missing = missingWindowSamples_ > 0 && !pinnedWindowUnavailable_;
  return !missing && !restorationPending_ && !readAgain_ && !framePass_.active() &&
         renderer_->settled() && compatibilityRenderer_->settled();
}

void NimbraController::switchRenderers(bool clockChanges) {
  if (clockChanges) restartMonitorClock();
  renderer_->hide();
  compatibilityRenderer_->hide();
  ++sampleGeneration_;  // reads in flight answer into a stale generation
}

void NimbraController::monitorTick() {
  TaskLabel::name("monitor clock pass");
  const Batch batch(*this);
  // Judged before the pass, whose own geometry read is then still out.
  if (monitorCadence_ != MonitorCadence::resting && mayRest()) {
    startMonitorTimer(MonitorCadence::resting);
  }
  inClockPass_ = true;
  if (usesCompatibilityMode() || monitorCadence_ == MonitorCadence::resting) {
    // The cut-out follows a moving window: every tick.
    refresh();
  } else if (const TimePoint now = platform_.loop.now();
             now - lastStationaryUpdate_ >= kStationaryInterval) {
    lastStationaryUpdate_ = now;
    refresh();
  }
  inClockPass_ = false;
}

// Stationary mode ignores window changes: its panels cover whole screens
// below the locked window, so a move changes nothing they draw, and a
// restack comes as stackingChanged.
void NimbraController::windowsChanged() {
  TaskLabel::name("windows changed");
  if (!usesCompatibilityMode() || !isEnabled_) return;
  wakeMonitorClock();
  // The answer of a read that is out may predate this change: it is read
  // again once that answer is in, as the clock may be resting.
  if (geometryInFlight_) readAgain_ = true;
  framePass();
}

// The cut-out follows the announcement rather than the next tick: the first
// change after a frame without one is read at once, later ones in the same
// frame wait for its end, so a drag costs at most one read per frame.
void NimbraController::framePass() {
  if (framePass_.active()) return;
  const TimePoint now = platform_.loop.now();
  const Duration wait = lastFramePass_ + kFrameInterval - now;
  auto pass = life_.guard([this] {
    framePass_ = TaskHandle{};
    lastFramePass_ = platform_.loop.now();
    refresh();
  });
  if (wait <= Duration::zero()) {
    pass();
  } else {
    framePass_ = platform_.loop.schedule(wait, pass);
  }
}

}  // namespace nimbra
