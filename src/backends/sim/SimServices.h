#pragma once

// The small simulated services: hot keys, login items, the updater and the
// desktop's languages and look.

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "model/Liveness.h"
#include "platform/HotkeyService.h"
#include "platform/LoginItems.h"
#include "platform/MainLoop.h"
#include "platform/SystemPreferences.h"
#include "platform/Updater.h"

namespace nimbra::sim {

// Hot keys: combinations can be taken by "another program"; a press is
// delivered only while that exact combination is registered and a handler
// is installed, as a real desktop does.
class SimHotkeys final : public HotkeyService {
 public:
  static constexpr HotkeyStatus kTakenStatus = -9878;

  bool canRegisterHotkey() const override { return available_; }
  std::expected<HotkeyRef, HotkeyStatus> registerHotkey(Key key, unsigned modifiers) override;
  void unregisterHotkey(HotkeyRef ref) override;
  std::expected<HandlerRef, HotkeyStatus> installHandler(std::function<void()> onPressed) override;
  void removeHandler(HandlerRef ref) override;
  std::string configurationHint(Key, unsigned) const override { return hint_; }

  // --- Control
  void setAvailable(bool available) { available_ = available; }
  void takeByAnotherProgram(Key key, unsigned modifiers) { taken_.insert({key, modifiers}); }
  void failHandlerInstall(HotkeyStatus status) { handlerFailure_ = status; }
  // A desktop whose configuration can bind the shortcut instead.
  void setConfigurationHint(std::string hint) { hint_ = std::move(hint); }
  // The user presses `key` with `modifiers`; true when it was delivered.
  bool press(Key key, unsigned modifiers);

  // --- Observation
  std::size_t registeredCount() const { return hotkeys_.size(); }
  std::size_t handlerCount() const { return handlers_.size(); }
  int registerCalls() const { return registerCalls_; }

 private:
  bool available_ = true;
  std::set<std::pair<Key, unsigned>> taken_;
  std::optional<HotkeyStatus> handlerFailure_;
  std::string hint_;
  std::map<HotkeyRef, std::pair<Key, unsigned>> hotkeys_;
  std::map<HandlerRef, std::function<void()>> handlers_;
  std::uint64_t next_ = 1;
  int registerCalls_ = 0;
};

class SimLoginItems final : public LoginItems {
 public:
  LoginItemStatus status() override { return status_; }
  std::expected<void, std::string> registerItem() override;
  std::expected<void, std::string> unregisterItem() override;

  // --- Control
  void setStatus(LoginItemStatus s) { status_ = s; }
  // The next register/unregister fails with `description`, leaving the
  // status at `after`.
  void failNext(std::string description, LoginItemStatus after) { failure_ = {std::move(description), after}; }
  // Registration succeeds but needs the user's approval first.
  void requireApproval(bool require) { requireApproval_ = require; }

 private:
  std::expected<void, std::string> takeFailure();
  LoginItemStatus status_ = LoginItemStatus::notRegistered;
  std::optional<std::pair<std::string, LoginItemStatus>> failure_;
  bool requireApproval_ = false;
};

class SimUpdater final : public Updater {
 public:
  bool start() override;
  void clearStoredFeedAddress() override { ++feedClears_; }
  Connection observeCanCheck(std::function<void(bool)> onChange) override;
  bool canCheckForUpdates() override;
  void checkForUpdates() override;

  // --- Control
  void setCanCheck(bool can);
  void setStartable(bool startable) { startable_ = startable; }

  // --- Observation
  int starts() const { return starts_; }
  int feedClears() const { return feedClears_; }
  int checks() const { return checks_; }
  std::size_t observers() const { return observers_.size(); }

 private:
  bool startable_ = true;
  bool canCheck_ = false;
  int starts_ = 0;
  int feedClears_ = 0;
  int checks_ = 0;
  std::map<int, std::function<void(bool)>> observers_;
  int nextObserver_ = 0;
  Liveness life_;
};

// The desktop's languages and light or dark look. Changes are announced on
// the main loop, after the current work, as a desktop would.
class SimSystemPreferences final : public SystemPreferences {
 public:
  explicit SimSystemPreferences(MainLoop& loop) : loop_(loop) {}

  std::vector<std::string> preferredLanguages() override { return languages_; }
  AppearanceName effectiveAppearance() override { return appearance_; }
  bool reducesMotion() override { return reducesMotion_; }
  Connection subscribe(SystemPreferencesEvent event, std::function<void()> callback) override;

  // --- Control: each announces its event.
  void setPreferredLanguages(std::vector<std::string> languages);
  void setEffectiveAppearance(AppearanceName appearance);
  void setReducesMotion(bool reduces);
  void announce(SystemPreferencesEvent event);

 private:
  MainLoop& loop_;
  std::vector<std::string> languages_{"en-US"};
  bool reducesMotion_ = false;
  AppearanceName appearance_ = AppearanceName::aqua;
  std::map<int, std::pair<SystemPreferencesEvent, std::function<void()>>> subscribers_;
  int next_ = 0;
  Liveness life_;
};

}  // namespace nimbra::sim
