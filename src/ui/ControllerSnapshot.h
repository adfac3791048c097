#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "controller/NimbraController.h"

namespace nimbra::ui {

// The controller's published values as the interface last saw them, one per
// property, so that an announcement whose value is back where it was (or
// never left) reaches no view.
class ControllerSnapshot {
 public:
  // Every property, for taking a whole snapshot.
  static const std::vector<ControllerProperty>& allProperties();

  explicit ControllerSnapshot(const NimbraController& controller);

  // Takes the controller's current value of `property`; true when it differs
  // from the one taken before.
  bool refresh(ControllerProperty property, const NimbraController& controller);

 private:
  bool presetCustomized_ = false;
  NimbraBackdropStatus backdropStatus_{};
  LocalizedText applyFeedback_;
  bool hotkeyAvailable_ = false;
  std::optional<NimbraWindowChoice> pinnedWindow_;
  std::vector<NimbraWindowChoice> availableFocusWindows_;
  bool isEnabled_ = false;
  NimbraPreset preset_{};
  double dimOpacity_ = 0;
  BackdropMode backdropMode_{};
  std::string tintHex_;
  double frostStrength_ = 0;
  FrostTone frostTone_{};
  GlassDepth glassDepth_{};
  WindowTrackingMode trackingMode_{};
  bool compatibilityMode_ = false;
  bool wholeAppFocus_ = false;
  std::set<std::string> ignoredApps_;
  std::set<std::string> companionApps_;
  bool animations_ = true;
  BackdropScreens backdropScreens_{};
  bool leaveFullScreenClear_ = true;
  bool hasAccessibility_ = false;
  std::vector<AppChoice> runningApps_;
  std::int64_t sessionRemaining_ = 0;
  bool sessionIsRunning_ = false;
  std::int64_t sessionDuration_ = 0;
  bool launchAtLogin_ = false;
  std::optional<std::string> loginError_;
  std::optional<RunningApp> currentApp_;
  std::optional<std::string> glassNotice_;
  bool stationaryAvailable_ = true;
};

}  // namespace nimbra::ui
