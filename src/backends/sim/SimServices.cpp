/*
 * Simulated hot-key, login-item, updater and system-preference services for the core. Each keeps
 * its state in plain members that control calls set, and keeps its callbacks in maps keyed by
 * increasing ids. Callbacks are copied into a vector before any is called, so a callback may add
 * or remove entries without disturbing the loop. Observers and subscribers come back as
 * Connections whose callback erases their map entry. Preference setters do not call subscribers
 * themselves; they post one task to the main loop that does.
 */
#include "backends/sim/SimServices.h"

#include <vector>

namespace nimbra::sim {

std::expected<HotkeyRef, HotkeyStatus> SimHotkeys::registerHotkey(Key key, unsigned modifiers) {
  // Counted before any check, so failed attempts count too.
  ++registerCalls_;
  // While unavailable every registration fails with -1, whatever the combination.
  if (!available_) return std::unexpected(-1);
  // A combination held by another program and one already registered here fail alike with
  // kTakenStatus.
  if (taken_.contains({key, modifiers})) return std::unexpected(kTakenStatus);
  for (const auto& [ref, combo] : hotkeys_) {
    if (combo == std::pair{key, modifiers}) return std::unexpected(kTakenStatus);
  }
  // next_ also numbers handlers, so each ref names at most one hotkey or handler.
  const HotkeyRef ref = next_++;
  hotkeys_[ref] = {key, modifiers};
  return ref;
}

void SimHotkeys::unregisterHotkey(HotkeyRef ref) { hotkeys_.erase(ref); }

std::expected<HandlerRef, HotkeyStatus> SimHotkeys::installHandler(std::function<void()> onPressed) {
  // Once failHandlerInstall() has been called, this code never clears it, so every later install
  // fails with that status.
  if (handlerFailure_) return std::unexpected(*handlerFailure_);
  const HandlerRef ref = next_++;
  handlers_[ref] = std::move(onPressed);
  return ref;
}

void SimHotkeys::removeHandler(HandlerRef ref) { handlers_.erase(ref); }

bool SimHotkeys::press(Key key, unsigned modifiers) {
  bool registered = false;
  // Any registered combination matching the press is enough; every installed handler then runs,
  // whichever hotkey it was installed for.
  for (const auto& [ref, combo] : hotkeys_) registered |= combo == std::pair{key, modifiers};
  if (!registered || handlers_.empty()) return false;
  std::vector<std::function<void()>> calls;
  // Copied first, so a handler that removes itself or another does not break the loop.
  for (const auto& [ref, h] : handlers_) calls.push_back(h);
  for (auto& h : calls) h();
  return true;
}

std::expected<void, std::string> SimLoginItems::takeFailure() {
  if (!failure_) return {};
  // The failure is cleared as it is taken, so only the next call fails; the status is left at the
  // arranged value.
  auto [description, after] = *std::exchange(failure_, std::nullopt);
  status_ = after;
  return std::unexpected(description);
}

std::expected<void, std::string> SimLoginItems::registerItem() {
  if (failure_) return takeFailure();
  // A failure still pending is returned above instead, and the status is left as that failure sets
  // it.
  status_ = requireApproval_ ? LoginItemStatus::requiresApproval : LoginItemStatus::enabled;
  return {};
}

std::expected<void, std::string> SimLoginItems::unregisterItem() {
  if (failure_) return takeFailure();
  status_ = LoginItemStatus::notRegistered;
  return {};
}

bool SimUpdater::start() {
  // Starts are counted even when startable_ is false.
  ++starts_;
  return startable_;
}

Connection SimUpdater::observeCanCheck(std::function<void(bool)> onChange) {
  const int id = nextObserver_++;
  observers_[id] = onChange;
  // The observer runs once inside observeCanCheck, before the Connection exists.
  onChange(canCheck_);  // the current value is reported at once
  return Connection(life_.guard([this, id] { observers_.erase(id); }));
}

bool SimUpdater::canCheckForUpdates() { return canCheck_; }

void SimUpdater::checkForUpdates() { ++checks_; }

// Observers are told even when the value does not change.
void SimUpdater::setCanCheck(bool can) {
  canCheck_ = can;
  std::vector<std::function<void(bool)>> calls;
  for (const auto& [id, o] : observers_) calls.push_back(o);
  for (auto& o : calls) o(can);
}

// --- SimSystemPreferences

Connection SimSystemPreferences::subscribe(SystemPreferencesEvent event, std::function<void()> callback) {
  const int id = next_++;
  subscribers_[id] = {event, std::move(callback)};
  return Connection(life_.guard([this, id] { subscribers_.erase(id); }));
}

void SimSystemPreferences::setPreferredLanguages(std::vector<std::string> languages) {
  languages_ = std::move(languages);
  // Each setter stores the value before announcing, so subscribers read the new value when they
  // run.
  announce(SystemPreferencesEvent::localeChanged);
}

void SimSystemPreferences::setEffectiveAppearance(AppearanceName appearance) {
  appearance_ = appearance;
  announce(SystemPreferencesEvent::appearanceChanged);
}

void SimSystemPreferences::setReducesMotion(bool reduces) {
  reducesMotion_ = reduces;
  announce(SystemPreferencesEvent::motionChanged);
}

void SimSystemPreferences::announce(SystemPreferencesEvent event) {
  // Subscribers are filtered when the posted task runs, so one subscribed after the setter but
  // before the loop runs is called too, and one already disconnected is not.
  loop_.post(life_.guard([this, event] {
    std::vector<std::function<void()>> calls;
    for (const auto& [id, s] : subscribers_) {
      if (s.first == event) calls.push_back(s.second);
    }
    for (auto& c : calls) c();
  }));
}

}  // namespace nimbra::sim
