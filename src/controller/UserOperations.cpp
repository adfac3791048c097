#include "controller/NimbraController.h"

#include "model/NimbraColor.h"

namespace nimbra {

// --- Presets and applying

void NimbraController::applyPreset(NimbraPreset preset) {
  const Batch batch(*this);
  // The whole row is stored first and shown by one pass at the end, so no
  // mixture of two presets is ever drawn.
  isApplyingPreset_ = true;
  setPreset(preset);
  switch (preset) {
    case NimbraPreset::calm:
      setBackdropMode(BackdropMode::frost);
      setFrostStrength(0.66);
      setGlassDepth(GlassDepth::frosted);
      setFrostTone(FrostTone::automatic);
      setDimOpacity(0.20);
      break;
    case NimbraPreset::deep:
      setBackdropMode(BackdropMode::hybrid);
      setFrostStrength(0.94);
      setGlassDepth(GlassDepth::dense);
      setDimOpacity(0.58);
      setTintHex(std::string(NimbraColor::defaultHex));
      break;
    case NimbraPreset::studio:
      setBackdropMode(BackdropMode::color);
      setDimOpacity(0.34);
      setTintHex("#285248");
      break;
  }
  isApplyingPreset_ = false;
  setPresetCustomized(false);
  refresh();
}

void NimbraController::applySettings() {
  const Batch batch(*this);
  renderer_->retryPlacement();
  compatibilityRenderer_->reset();
  ++sampleGeneration_;
  if (pinnedWindow_) {
    publish(applyFeedback_, LocalizedText{kLockedFeedback, pinnedWindow_->appName}, ControllerProperty::applyFeedback);
    restoreLockedFocus(true);
  } else {
    publish(applyFeedback_, LocalizedText{kUnlockedFeedback, std::nullopt}, ControllerProperty::applyFeedback);
  }
  refresh();
}

// --- The locked window

void NimbraController::reloadFocusWindows() {
  const Batch batch(*this);
  auto choices = locator_.focusChoices();
  if (choices.size() > kMaxFocusWindows) choices.resize(kMaxFocusWindows);
  publish(availableFocusWindows_, std::move(choices), ControllerProperty::availableFocusWindows);
}

void NimbraController::selectFocusWindow(NimbraWindowChoice choice) {
  const Batch batch(*this);
  // Switching on may lock the front window automatically; the user's choice
  // then replaces that lock.
  setIsEnabled(true);
  const ProcessID pid = choice.pid;
  publish(pinnedWindow_, std::optional<NimbraWindowChoice>(std::move(choice)), ControllerProperty::pinnedWindow);
  pinnedWindowUnavailable_ = false;
  setLastExternalApp(liveApplication(pid));
  missingWindowSamples_ = 0;
  ++sampleGeneration_;
  renderer_->retryPlacement();
  compatibilityRenderer_->reset();
  restoreLockedFocus(true);
  refresh();
}

void NimbraController::restoreLockedFocus(bool force) {
  const Batch batch(*this);
  if (!isEnabled_ || !pinnedWindow_ || pinnedWindowUnavailable_) return;
  const NimbraWindowChoice locked = *pinnedWindow_;
  if (!liveApplication(locked.pid)) return;
  const TimePoint now = platform_.loop.now();
  if (!force && now - lastRestoration_ <= kRestorationInterval) return;
  lastRestoration_ = now;
  // Activating and raising changes the window order: place the panels again.
  renderer_->requestReorder();
  platform_.workspace.activate(locked.pid, locked.id);
  windowRaiser_->raise(locked);
}

// --- Launch at login and the permission

void NimbraController::updateLaunchAtLogin(bool enabled) {
  const Batch batch(*this);
  auto& items = platform_.loginItems;
  auto result = enabled ? items.registerItem() : items.unregisterItem();
  // The system's state after the attempt, which may differ from the request.
  publish(launchAtLogin_, items.status() == LoginItemStatus::enabled, ControllerProperty::launchAtLogin);
  publish(loginError_, result ? std::optional<std::string>{} : std::optional<std::string>(result.error()),
          ControllerProperty::loginError);
}

void NimbraController::askForAccessibility() {
  const Batch batch(*this);
  publish(hasAccessibility_, accessibility_.requestPermission(), ControllerProperty::hasAccessibility);
  refresh();
}

void NimbraController::openAccessibilitySettings() {
  const std::string url = platform_.accessibility.settingsURL();
  if (!url.empty()) platform_.workspace.openURL(url);
}

}  // namespace nimbra
