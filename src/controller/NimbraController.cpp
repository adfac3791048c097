#include "controller/NimbraController.h"

#include <cmath>
#include <iostream>

#include "BuildSettings.h"
#include "model/NimbraColor.h"
#include "platform/memory/MemorySettingsStore.h"

namespace nimbra {

namespace {

std::shared_ptr<NimbraController>& sharedSlot() {
  static std::shared_ptr<NimbraController> instance;
  return instance;
}

// Keys copied from the earlier product's domain where ours has nothing.
constexpr const char* kLegacyKeys[] = {
    "isEnabled", "preset",       "dimOpacity",    "backdropMode",  "tintHex",       "frostStrength",
    "frostTone", "glassDepth",   "wholeAppFocus", "ignoredApps",   "companionApps", "movementMode",
};

// A stored number limited to [0, 1]; `nonFinite` stands in for NaN and
// infinities, `missing` for a missing value or one of another kind.
double loadStrength(const SettingsStore& store, const char* key, double missing, double nonFinite) {
  auto v = store.numberValue(key);
  if (!v) return missing;
  if (!std::isfinite(*v)) return nonFinite;
  return std::clamp(*v, 0.0, 1.0);
}

template <typename T>
T loadCase(const SettingsStore& store, const char* key, T fallback) {
  auto text = store.textValue(key);
  if (!text) return fallback;
  return fromRaw<T>(*text).value_or(fallback);
}

std::set<std::string> loadSet(const SettingsStore& store, const char* key) {
  auto list = store.textListValue(key);
  if (!list) return {};
  return {list->begin(), list->end()};
}

}  // namespace

ControllerOptions ControllerOptions::defaults() {
  ControllerOptions o;
  o.identifier = build::identifier;
  o.legacyDomain = build::legacyDomain;
  return o;
}

std::shared_ptr<NimbraController> NimbraController::create(Platform& platform, ControllerOptions options) {
  return std::make_shared<NimbraController>(Private{}, platform, std::move(options));
}

std::shared_ptr<NimbraController> NimbraController::shared() { return sharedSlot(); }

void NimbraController::setShared(std::shared_ptr<NimbraController> controller) {
  sharedSlot() = std::move(controller);
}

NimbraController::NimbraController(Private, Platform& platform, ControllerOptions options)
    : platform_(platform),
      options_(std::move(options)),
      locator_(platform.windows, platform.workspace),
      accessibility_(platform.accessibility),
      tintHex_(NimbraColor::defaultHex) {
  if (!options_.printLine) options_.printLine = [](const std::string& l) { std::cout << l << std::endl; };
  if (!options_.logLine) options_.logLine = [](const std::string& l) { std::cerr << l << std::endl; };
  if (!options_.style) {
    options_.style = [&workspace = platform.workspace] {
      return StyleContext{appearanceNameText(workspace.effectiveAppearance()), "Automatic"};
    };
  }
  store_ = platform.settings.open(options_.identifier);
  if (!store_) {
    options_.logLine("[NIMBRA] Settings cannot be opened; changes last until the program quits.");
    store_ = std::make_shared<MemorySettingsStore>();
  }

  // Callbacks reach the controller only while it exists: they capture this
  // liveness token rather than a bare pointer.
  auto onPanelClick = [this, alive = std::weak_ptr<bool>(alive_)] {
    if (!alive.expired()) restoreLockedFocus(false);
  };
  renderer_ = std::make_unique<OverlayCoordinator>(platform.windows, platform.panels, platform.workspace,
                                                   platform.loop, options_.style, onPanelClick);
  compatibilityRenderer_ = std::make_unique<CompatibilityOverlayCoordinator>(
      platform.windows, platform.panels, options_.style);
  geometrySampler_ = std::make_unique<NimbraGeometrySampler>(platform.accessibility, platform.loop,
                                                              platform.queues, options_.identifier);
  hotkey_ = std::make_unique<GlobalHotkey>(
      platform.hotkeys, platform.loop,
      [this, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.expired()) toggleEnabled();
      },
      options_.logLine);
  windowRaiser_ = std::make_unique<NimbraWindowRaiser>(platform.accessibility, platform.queues,
                                                        options_.identifier);
  migrateLegacySettings();
  loadSettings();
}

NimbraController::~NimbraController() {
  // From here on, late callbacks find the controller gone, even those that a
  // member's destructor might still set off.
  alive_.reset();
}

void NimbraController::migrateLegacySettings() {
  if (options_.legacyDomain.empty() || options_.legacyDomain == options_.identifier) return;
  auto legacy = platform_.settings.open(options_.legacyDomain);
  if (!legacy) return;
  for (const char* key : kLegacyKeys) {
    if (store_->contains(key)) continue;
    if (auto v = legacy->value(key)) store_->set(key, *v);
  }
}

void NimbraController::loadSettings() {
  const SettingsStore& s = *store_;
  presetCustomized_ = s.boolValue("presetCustomized").value_or(false);
  isEnabled_ = s.boolValue("isEnabled").value_or(true);
  preset_ = loadCase(s, "preset", NimbraPreset::calm);
  dimOpacity_ = loadStrength(s, "dimOpacity", 0.24, 0.24);
  backdropMode_ = loadCase(s, "backdropMode", BackdropMode::frost);
  tintHex_ = std::string(NimbraColor::defaultHex);
  if (auto text = s.textValue("tintHex")) {
    if (auto hex = NimbraColor::normalized(*text)) tintHex_ = *hex;
  }
  frostStrength_ = loadStrength(s, "frostStrength", 0.76, 0.88);
  frostTone_ = loadCase(s, "frostTone", FrostTone::automatic);
  glassDepth_ = loadCase(s, "glassDepth", GlassDepth::dense);
  trackingMode_ = loadCase(s, "trackingMode", WindowTrackingMode::locked);
  compatibilityMode_ = s.boolValue("compatibilityMode").value_or(false);
  wholeAppFocus_ = s.boolValue("wholeAppFocus").value_or(false);
  ignoredApps_ = loadSet(s, "ignoredApps");
  companionApps_ = loadSet(s, "companionApps");
}

BackdropConfiguration NimbraController::backdropConfig() const {
  return BackdropConfiguration(backdropMode_, tintHex_, dimOpacity_, frostStrength_, frostTone_, glassDepth_);
}

// --- Change effects

void NimbraController::persistSet(const char* key, const std::set<std::string>& values) {
  store_->set(key, StringList(values.begin(), values.end()));
}

// What every manual style change does after it is stored: mark the style as
// moved away from its preset, then show it. A preset being applied does
// neither; it refreshes once at its end.
void NimbraController::afterStyleChange() {
  if (isApplyingPreset_) return;
  if (!presetCustomized_) setPresetCustomized(true);
  refresh();
}

void NimbraController::setPresetCustomized(bool value) {
  publish(presetCustomized_, value, ControllerProperty::presetCustomized);
  store_->set("presetCustomized", value);
}

void NimbraController::setPreset(NimbraPreset value) {
  publish(preset_, value, ControllerProperty::preset);
  store_->set("preset", std::string(rawValue(value)));
  if (!isApplyingPreset_) refresh();
}

void NimbraController::setDimOpacity(double value) {
  publish(dimOpacity_, value, ControllerProperty::dimOpacity);
  store_->set("dimOpacity", value);
  afterStyleChange();
}

void NimbraController::setFrostStrength(double value) {
  publish(frostStrength_, value, ControllerProperty::frostStrength);
  store_->set("frostStrength", value);
  afterStyleChange();
}

void NimbraController::setBackdropMode(BackdropMode value) {
  publish(backdropMode_, value, ControllerProperty::backdropMode);
  store_->set("backdropMode", std::string(rawValue(value)));
  afterStyleChange();
}

void NimbraController::setTintHex(std::string value) {
  publish(tintHex_, std::move(value), ControllerProperty::tintHex);
  store_->set("tintHex", tintHex_);
  afterStyleChange();
}

void NimbraController::setFrostTone(FrostTone value) {
  publish(frostTone_, value, ControllerProperty::frostTone);
  store_->set("frostTone", std::string(rawValue(value)));
  afterStyleChange();
}

void NimbraController::setGlassDepth(GlassDepth value) {
  publish(glassDepth_, value, ControllerProperty::glassDepth);
  store_->set("glassDepth", std::string(rawValue(value)));
  afterStyleChange();
}

void NimbraController::setTrackingMode(WindowTrackingMode value) {
  publish(trackingMode_, value, ControllerProperty::trackingMode);
  store_->set("trackingMode", std::string(rawValue(value)));
  refresh();
}

void NimbraController::setCompatibilityMode(bool value) {
  publish(compatibilityMode_, value, ControllerProperty::compatibilityMode);
  store_->set("compatibilityMode", value);
  renderer_->hide();
  compatibilityRenderer_->hide();
  ++sampleGeneration_;  // reads in flight answer into a stale generation
  refresh();
}

void NimbraController::setWholeAppFocus(bool value) {
  publish(wholeAppFocus_, value, ControllerProperty::wholeAppFocus);
  store_->set("wholeAppFocus", value);
  refresh();
}

void NimbraController::setIgnoredApps(std::set<std::string> value) {
  publish(ignoredApps_, std::move(value), ControllerProperty::ignoredApps);
  persistSet("ignoredApps", ignoredApps_);
  refresh();
}

void NimbraController::setCompanionApps(std::set<std::string> value) {
  publish(companionApps_, std::move(value), ControllerProperty::companionApps);
  persistSet("companionApps", companionApps_);
  refresh();
}

void NimbraController::setIsEnabled(bool value) {
  publish(isEnabled_, value, ControllerProperty::isEnabled);
  store_->set("isEnabled", value);
  if (!value) {
    // Switching off releases the lock.
    publish(pinnedWindow_, std::optional<NimbraWindowChoice>{}, ControllerProperty::pinnedWindow);
    pinnedWindowUnavailable_ = false;
    missingWindowSamples_ = 0;
  }
  refresh();
}

}  // namespace nimbra
