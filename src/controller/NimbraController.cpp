/*
 * Builds the controller, loads its settings, and implements its setters and the batching of change
 * announcements. The constructor fills any empty option callbacks, opens the settings store,
 * creates the two renderers, the geometry sampler, the hotkey and the window raiser, and then
 * copies legacy keys, loads settings and hands the fade choice to the renderers. Each setter opens
 * a Batch, publishes the new value, writes it to the store and runs its effect: refresh(),
 * afterStyleChange() or applyAnimations(). Properties that really changed collect in pending_ and
 * are emitted on `changed` only when the outermost Batch ends.
 */
#include "controller/NimbraController.h"

#include <cmath>
#include <iostream>

#include "BuildSettings.h"
#include "controller/SettingKeys.h"
#include "model/NimbraColor.h"
#include "model/UnicodeText.h"

namespace nimbra {

namespace {

// A function-local static slot; shared() returns whatever setShared() last stored there, which is
// null before the first call.
std::shared_ptr<NimbraController>& sharedSlot() {
  static std::shared_ptr<NimbraController> instance;
  return instance;
}

using namespace setting_keys;

// A stored number limited to [0, 1]; `nonFinite` stands in for NaN and
// infinities, `missing` for a missing value or one of another kind.
double loadStrength(const SettingsStore& store, const char* key, double missing, double nonFinite) {
  // Worked values: a stored 1.7 gives 1.0, -0.2 gives 0.0, NaN or an infinity gives `nonFinite`,
  // and no stored number gives `missing`.
  auto v = store.numberValue(key);
  if (!v) return missing;
  if (!std::isfinite(*v)) return nonFinite;
  return std::clamp(*v, 0.0, 1.0);
}

template <typename T>
T loadCase(const SettingsStore& store, const char* key, T fallback) {
  // Both a missing text and one that fromRaw does not recognise fall back, so a stale raw value in
  // the store never fails loading.
  auto text = store.textValue(key);
  if (!text) return fallback;
  return fromRaw<T>(*text).value_or(fallback);
}

std::set<std::string> loadSet(const SettingsStore& store, const char* key) {
  // Duplicate entries in the stored list collapse into one set member; no list at all gives an
  // empty set.
  auto list = store.textListValue(key);
  if (!list) return {};
  return {list->begin(), list->end()};
}

}  // namespace

ControllerOptions ControllerOptions::defaults() {
  // Only the identifier and the legacy domain are filled; the callbacks stay empty so that the
  // constructor installs its defaults.
  ControllerOptions o;
  o.identifier = build::identifier;
  o.legacyDomain = build::legacyDomain;
  return o;
}

std::shared_ptr<NimbraController> NimbraController::create(const Platform& platform,
                                                           ControllerOptions options) {
  return std::make_shared<NimbraController>(Private{}, platform, std::move(options));
}

std::shared_ptr<NimbraController> NimbraController::shared() { return sharedSlot(); }

void NimbraController::setShared(std::shared_ptr<NimbraController> controller) {
  sharedSlot() = std::move(controller);
}

NimbraController::NimbraController(Private, const Platform& platform, ControllerOptions options)
    : platform_(platform),
      options_(std::move(options)),
      locator_(platform.windows, platform.workspace),
      accessibility_(platform.accessibility),
      tintHex_(NimbraColor::defaultHex) {
  // Each default passes the line through printableText before writing it.
  if (!options_.printLine)
    options_.printLine = [](const std::string& l) { std::cout << printableText(l) << std::endl; };
  if (!options_.logLine)
    options_.logLine = [](const std::string& l) { std::cerr << printableText(l) << std::endl; };
  if (!options_.style) {
    options_.style = [&system = platform.system] {
      return StyleContext{system.effectiveAppearance()};
    };
  }
  // The program's own domain always opens (in memory at worst).
  store_ = platform.settings.open(options_.identifier);

  // Callbacks reach the controller only while it exists.
  renderer_ = std::make_unique<OverlayCoordinator>(
      platform.windows, platform.panels, platform.workspace, platform.loop, options_.style,
      whileAlive(&NimbraController::restoreFocusAfterClick));
  compatibilityRenderer_ = std::make_unique<CompatibilityOverlayCoordinator>(
      platform.windows, platform.panels, platform.workspace, platform.loop, options_.style);
  geometrySampler_ = std::make_unique<NimbraGeometrySampler>(platform.accessibility, platform.loop,
                                                             platform.queues, options_.identifier);
  hotkey_ = std::make_unique<GlobalHotkey>(platform.hotkeys, platform.loop,
                                           whileAlive(&NimbraController::toggleEnabled),
                                           options_.logLine);
  windowRaiser_ = std::make_unique<NimbraWindowRaiser>(platform.accessibility, platform.queues,
                                                       options_.identifier);
  // Order matters: keys must be migrated before loadSettings() reads them, and applyAnimations()
  // needs the loaded choice and both renderers already built.
  migrateLegacySettings();
  loadSettings();
  applyAnimations();
}

// A destructor body runs before any member is destroyed, so life_ is ended before the renderers or
// timers are torn down.
NimbraController::~NimbraController() {
  // From here on, late callbacks find the controller gone, even those that a
  // member's destructor might still set off.
  life_.end();
}

void NimbraController::announce(ControllerProperty property) {
  // Each property is queued at most once, in first-announced order; a property changed twice in
  // one operation is emitted once.
  if (std::find(pending_.begin(), pending_.end(), property) == pending_.end())
    pending_.push_back(property);
  // With no operation open, the temporary Batch raises the depth to 1 and its destructor drops it
  // back to 0, which flushes the queue at once.
  if (batchDepth_ == 0) Batch{*this};  // an announcement outside any operation goes out at once
}

NimbraController::Batch::~Batch() {
  // Nested Batches only decrement; only the one that returns the depth to 0 emits.
  if (--c_.batchDepth_ > 0) return;
  // Observers may start operations of their own; those collect and announce
  // their own changes.
  while (!c_.pending_.empty()) {
    // The queue is swapped out before emitting, so an observer's own announcements land in a fresh
    // list, and the loop keeps going until nothing is left.
    auto properties = std::exchange(c_.pending_, {});
    for (ControllerProperty p : properties) c_.changed.emit(p);
  }
}

void NimbraController::migrateLegacySettings() {
  // Nothing is migrated when no legacy domain is configured or when it is the program's own
  // domain.
  if (options_.legacyDomain.empty() || options_.legacyDomain == options_.identifier) return;
  auto legacy = platform_.settings.open(options_.legacyDomain);
  if (!legacy) return;
  for (const char* key : setting_keys::kLegacyKeys) {
    // Keys already present in the program's own store win, so repeated launches never overwrite
    // choices made since the migration.
    if (store_->contains(key)) continue;
    if (auto v = legacy->value(key)) store_->set(key, *v);
  }
}

void NimbraController::loadSettings() {
  const SettingsStore& s = *store_;
  presetCustomized_ = s.boolValue(kPresetCustomized).value_or(false);
  // Missing values give the same defaults as the field initialisers in the header, so a fresh
  // store behaves like an untouched controller.
  isEnabled_ = s.boolValue(kIsEnabled).value_or(true);
  preset_ = loadCase(s, kPreset, NimbraPreset::calm);
  dimOpacity_ = loadStrength(s, kDimOpacity, 0.24, 0.24);
  backdropMode_ = loadCase(s, kBackdropMode, BackdropMode::frost);
  // Reset first, so that a stored colour that normalized() rejects leaves the default rather than
  // a previously loaded value.
  tintHex_ = std::string(NimbraColor::defaultHex);
  if (auto text = s.textValue(kTintHex)) {
    if (auto hex = NimbraColor::normalized(*text)) tintHex_ = *hex;
  }
  // A non-finite stored frost strength gives 0.88, not the 0.76 used when the value is missing.
  frostStrength_ = loadStrength(s, kFrostStrength, 0.76, 0.88);
  frostTone_ = loadCase(s, kFrostTone, FrostTone::automatic);
  glassDepth_ = loadCase(s, kGlassDepth, GlassDepth::dense);
  trackingMode_ = loadCase(s, kTrackingMode, WindowTrackingMode::locked);
  compatibilityMode_ = s.boolValue(kCompatibilityMode).value_or(false);
  wholeAppFocus_ = s.boolValue(kWholeAppFocus).value_or(false);
  ignoredApps_ = loadSet(s, kIgnoredApps);
  companionApps_ = loadSet(s, kCompanionApps);
  animations_ = s.boolValue(kAnimations).value_or(true);
  backdropScreens_ = loadCase(s, kBackdropScreens, BackdropScreens::every);
  leaveFullScreenClear_ = s.boolValue(kLeaveFullScreenClear).value_or(true);
}

BackdropConfiguration NimbraController::backdropConfig() const {
  return BackdropConfiguration(backdropMode_, tintHex_, dimOpacity_, frostStrength_, frostTone_,
                               glassDepth_);
}

// --- Change effects

void NimbraController::persistSet(const char* key, const std::set<std::string>& values) {
  // Stored as a list in the set's sorted order.
  store_->set(key, StringList(values.begin(), values.end()));
}

// What every manual style change does after it is stored: mark the style as
// moved away from its preset, then show it. A preset being applied does
// neither; it refreshes once at its end.
void NimbraController::afterStyleChange() {
  if (isApplyingPreset_) return;
  // Only the first manual change marks the preset as customized; later changes skip that store
  // write.
  if (!presetCustomized_) setPresetCustomized(true);
  refresh();
}

void NimbraController::setPresetCustomized(bool value) {
  const Batch batch(*this);
  publish(presetCustomized_, value, ControllerProperty::presetCustomized);
  // The store is written even when the value did not change; only the announcement depends on a
  // real change.
  store_->set(kPresetCustomized, value);
}

void NimbraController::setPreset(NimbraPreset value) {
  const Batch batch(*this);
  publish(preset_, value, ControllerProperty::preset);
  store_->set(kPreset, std::string(rawValue(value)));
  // While a preset is being applied, the refresh waits for the single one at the end of the
  // preset.
  if (!isApplyingPreset_) refresh();
}

void NimbraController::setDimOpacity(double value) {
  const Batch batch(*this);
  publish(dimOpacity_, value, ControllerProperty::dimOpacity);
  store_->set(kDimOpacity, value);
  afterStyleChange();
}

void NimbraController::setFrostStrength(double value) {
  const Batch batch(*this);
  publish(frostStrength_, value, ControllerProperty::frostStrength);
  store_->set(kFrostStrength, value);
  afterStyleChange();
}

void NimbraController::setBackdropMode(BackdropMode value) {
  const Batch batch(*this);
  publish(backdropMode_, value, ControllerProperty::backdropMode);
  store_->set(kBackdropMode, std::string(rawValue(value)));
  afterStyleChange();
}

void NimbraController::setTintHex(std::string value) {
  const Batch batch(*this);
  publish(tintHex_, std::move(value), ControllerProperty::tintHex);
  store_->set(kTintHex, tintHex_);
  afterStyleChange();
}

void NimbraController::setFrostTone(FrostTone value) {
  const Batch batch(*this);
  publish(frostTone_, value, ControllerProperty::frostTone);
  store_->set(kFrostTone, std::string(rawValue(value)));
  afterStyleChange();
}

void NimbraController::setGlassDepth(GlassDepth value) {
  const Batch batch(*this);
  publish(glassDepth_, value, ControllerProperty::glassDepth);
  store_->set(kGlassDepth, std::string(rawValue(value)));
  afterStyleChange();
}

void NimbraController::setTrackingMode(WindowTrackingMode value) {
  const Batch batch(*this);
  publish(trackingMode_, value, ControllerProperty::trackingMode);
  store_->set(kTrackingMode, std::string(rawValue(value)));
  refresh();
}

void NimbraController::setCompatibilityMode(bool value) {
  const Batch batch(*this);
  // Read before publishing, so switchRenderers() is told only about a change of the effective
  // mode; where stationary mode is unavailable, toggling the user's choice leaves
  // usesCompatibilityMode() true both times and passes false.
  const bool before = usesCompatibilityMode();
  publish(compatibilityMode_, value, ControllerProperty::compatibilityMode);
  store_->set(kCompatibilityMode, value);
  switchRenderers(before != usesCompatibilityMode());
  refresh();
}

void NimbraController::setWholeAppFocus(bool value) {
  const Batch batch(*this);
  publish(wholeAppFocus_, value, ControllerProperty::wholeAppFocus);
  store_->set(kWholeAppFocus, value);
  refresh();
}

void NimbraController::setIgnoredApps(std::set<std::string> value) {
  const Batch batch(*this);
  publish(ignoredApps_, std::move(value), ControllerProperty::ignoredApps);
  persistSet(kIgnoredApps, ignoredApps_);
  refresh();
}

void NimbraController::setCompanionApps(std::set<std::string> value) {
  const Batch batch(*this);
  publish(companionApps_, std::move(value), ControllerProperty::companionApps);
  persistSet(kCompanionApps, companionApps_);
  refresh();
}

void NimbraController::setAnimations(bool value) {
  const Batch batch(*this);
  publish(animations_, value, ControllerProperty::animations);
  store_->set(kAnimations, value);
  // No refresh here: the renderers only take the new fade setting.
  applyAnimations();
}

void NimbraController::setBackdropScreens(BackdropScreens value) {
  const Batch batch(*this);
  publish(backdropScreens_, value, ControllerProperty::backdropScreens);
  store_->set(kBackdropScreens, std::string(rawValue(value)));
  refresh();
}

void NimbraController::setLeaveFullScreenClear(bool value) {
  const Batch batch(*this);
  publish(leaveFullScreenClear_, value, ControllerProperty::leaveFullScreenClear);
  store_->set(kLeaveFullScreenClear, value);
  refresh();
}

// For example, animations on with the desktop asking for reduced motion gives false.
bool NimbraController::fadesEnabled() const { return animations_ && !platform_.system.reducesMotion(); }

void NimbraController::applyAnimations() {
  const bool on = fadesEnabled();
  renderer_->setAnimations(on);
  compatibilityRenderer_->setAnimations(on);
}

void NimbraController::setIsEnabled(bool value) {
  const Batch batch(*this);
  publish(isEnabled_, value, ControllerProperty::isEnabled);
  store_->set(kIsEnabled, value);
  if (!value) {
    // Switching off releases the lock.
    publish(pinnedWindow_, std::optional<NimbraWindowChoice>{}, ControllerProperty::pinnedWindow);
    // The unavailable flag and the miss counter are cleared along with the lock, so after
    // switching on again the next pass may lock the new front window with a fresh count.
    pinnedWindowUnavailable_ = false;
    missingWindowSamples_ = 0;
  }
  // With the controller off, refresh() hides both renderers and publishes the paused status.
  refresh();
}

}  // namespace nimbra
