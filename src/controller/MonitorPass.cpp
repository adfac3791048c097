#include "controller/NimbraController.h"

#include <algorithm>

#include "overlay/OverlayPanels.h"
#include "overlay/ScreenChoice.h"
#include "platform/TaskLabel.h"
#include "tracking/RawFields.h"

namespace nimbra {

namespace {
const std::string kSafari = "com.apple.Safari";
const std::string kSafariPreview = "com.apple.SafariTechnologyPreview";
}  // namespace

bool NimbraController::isSafari(const RunningApp& app) {
  return app.bundleID && (*app.bundleID == kSafari || *app.bundleID == kSafariPreview);
}

// Our own process is ours whatever identifier the desktop reports for it.
// Otherwise by identifier: both absent counts as the same application; only
// one absent, as different ones. No application at all has no identifier
// either.
bool NimbraController::isOwnApplication(const std::optional<RunningApp>& app) const {
  if (app && app->pid == platform_.workspace.ownProcessID()) return true;
  const std::optional<std::string> id = app ? app->bundleID : std::nullopt;
  return id == platform_.workspace.ownBundleIdentifier();
}

std::optional<RunningApp> NimbraController::liveApplication(ProcessID pid) {
  auto app = platform_.workspace.application(pid);
  if (!app || app->terminated) return std::nullopt;
  return app;
}

void NimbraController::toggleEnabled() { setIsEnabled(!isEnabled_); }

void NimbraController::recheckOrdering() {
  TaskLabel::name("stacking changed");
  const Batch batch(*this);
  wakeMonitorClock();
  if (!isEnabled_ || !pinnedWindow_) return;
  if (usesCompatibilityMode()) {
    compatibilityRenderer_->refront();
  } else {
    renderer_->recheckOrdering();
  }
}

void NimbraController::capabilitiesChanged() {
  TaskLabel::name("compositor changed");
  const Batch batch(*this);
  const PanelCapabilities capabilities = platform_.panels.capabilities();
  publish(glassNotice_, glassNoticeFor(capabilities), ControllerProperty::glassNotice);
  const bool before = usesCompatibilityMode();
  publish(stationaryAvailable_, capabilities.ordersBelowWindows,
          ControllerProperty::stationaryAvailable);
  if (before != usesCompatibilityMode()) switchRenderers(true);
  // The renderers compare what the desktop can draw with what they last
  // drew for, so this pass restyles the panels.
  refresh();
}

void NimbraController::refresh() {
  TaskLabel::name("monitor pass");
  const Batch batch(*this);
  if (!inClockPass_) wakeMonitorClock();
  ++passCount_;
  restorationPending_ = false;
  if (!isEnabled_) {
    renderer_->hide();
    compatibilityRenderer_->hide();
    ++sampleGeneration_;
    missingWindowSamples_ = 0;
    publish(backdropStatus_, NimbraBackdropStatus::paused, ControllerProperty::backdropStatus);
    return;
  }
  // Only a real change is announced, so passes don't wake every view.
  if (const bool granted = accessibility_.hasPermission(); granted != hasAccessibility_) {
    publish(hasAccessibility_, granted, ControllerProperty::hasAccessibility);
  }

  const auto front = platform_.workspace.frontmostApplication();
  const bool ownFront = isOwnApplication(front);
  // One read of the window list serves the whole pass.
  const WindowList windows = locator_.read();
  if (!pinnedWindow_ && front && !pinnedWindowUnavailable_ && !ownFront) lockFrontWindow(*front, windows);

  if (!pinnedWindow_) {
    renderer_->hide();
    compatibilityRenderer_->hide();
    publish(backdropStatus_, NimbraBackdropStatus::noWindow, ControllerProperty::backdropStatus);
    return;
  }
  const NimbraWindowChoice locked = *pinnedWindow_;
  if (!liveApplication(locked.pid)) {
    markUnavailable();
    return;
  }

  const auto visible = locator_.visibleWindowNumbers(windows);
  const bool onScreen = std::find(visible.begin(), visible.end(), locked.id) != visible.end();
  if (onScreen) {
    missingWindowSamples_ = 0;
    pinnedWindowUnavailable_ = false;
  } else {
    // Counting stops at the tolerance, so a window gone for good cannot
    // overflow the counter.
    missingWindowSamples_ = std::min(missingWindowSamples_ + 1, kMissingWindowTolerance);
    if (missingWindowSamples_ >= kMissingWindowTolerance) {
      markUnavailable();
      return;
    }
  }
  // Fewer misses than that: the window is only momentarily out of the list.

  const auto transients = FocusTransients::of(windows, locked.id, locked.pid);
  const auto mask = screensWithBackdrop(locked, windows);
  renderer_->setScreenMask(mask);
  compatibilityRenderer_->setScreenMask(mask);
  keepLockedWindowInFront(locked, front, ownFront, onScreen, windows, transients);

  if (usesCompatibilityMode()) {
    transientRegions_.clear();
    for (const auto& t : transients) {
      if (t.frame) transientRegions_.push_back(*t.frame);
    }
    // The backdrop floats above every window here, the program's own too.
    for (const auto& frame : ownWindowFrames(windows, platform_.workspace.ownProcessID())) {
      transientRegions_.push_back(frame);
    }
    refreshCompatibility(locked.pid);
    return;
  }
  compatibilityRenderer_->hide();
  if (onScreen) {
    // Below the locked window, or below one of its own dialogs the window
    // manager put behind it, so that none of them ends up under the backdrop.
    renderer_->update(FocusTransients::backmost(windows, locked.id, transients), backdropConfig());
  } else {
    renderer_->updateStyle(backdropConfig());
  }
}

std::vector<bool> NimbraController::screensWithBackdrop(const NimbraWindowChoice& locked,
                                                       const WindowList& windows) {
  const auto record = std::find_if(windows.begin(), windows.end(), [&](const RawWindowRecord& r) {
    return RawFields::integer<WindowNumber>(r.number) == locked.id;
  });
  const auto focus = record != windows.end() ? FocusTransients::frameOf(*record) : std::nullopt;
  if (!focus) return {};
  return nimbra::screensWithBackdrop(usableScreenFrames(platform_.windows.screens()), *focus, locked.pid,
                                     placedWindows(windows, platform_.workspace.ownProcessID()),
                                     ScreenRules{backdropScreens_, leaveFullScreenClear_});
}

void NimbraController::lockFrontWindow(const RunningApp& front, const WindowList& windows) {
  if (ignoredApps_.contains(front.bundleID.value_or(""))) return;
  const auto number = locator_.foremostNormalWindow(front.pid, std::nullopt, isSafari(front), windows);
  if (!number) return;
  auto choice = locator_.choice(front.pid, *number, windows);
  if (!choice) return;
  publish(pinnedWindow_, std::optional<NimbraWindowChoice>(std::move(*choice)), ControllerProperty::pinnedWindow);
  setLastExternalApp(front);
}

void NimbraController::setLastExternalApp(std::optional<RunningApp> app) {
  publish(lastExternalApp_, std::move(app), ControllerProperty::currentApp);
}

// The lock stays; the panels keep their place and only take the style.
void NimbraController::markUnavailable() {
  pinnedWindowUnavailable_ = true;
  renderer_->updateStyle(backdropConfig());
  publish(backdropStatus_, NimbraBackdropStatus::noWindow, ControllerProperty::backdropStatus);
}

void NimbraController::keepLockedWindowInFront(const NimbraWindowChoice& locked,
                                               const std::optional<RunningApp>& front, bool ownFront,
                                               bool onScreen, const WindowList& windows,
                                               const std::vector<FocusTransients::Transient>& transients) {
  // The program's own windows in front are left alone, so they can be used.
  if (ownFront) return;
  if (!front || front->pid != locked.pid) {
    restorationPending_ = true;
    restoreLockedFocus(false);
    return;
  }
  if (!onScreen) return;
  // Another window of the same application came in front of the locked one.
  const auto top = locator_.foremostNormalWindow(locked.pid, locked.id, isSafari(*front), windows);
  // Its own dialog for the locked window is what the user works in now.
  const bool transientOnTop = top && std::any_of(transients.begin(), transients.end(),
                                                 [&](const auto& t) { return t.number == *top; });
  if (top && *top != locked.id && !transientOnTop) {
    restorationPending_ = true;
    restoreLockedFocus(false);
  }
}

}  // namespace nimbra
