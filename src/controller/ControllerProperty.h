#pragma once

namespace nimbra {

// The controller's published properties, as announced on its `changed` signal.
enum class ControllerProperty {
  presetCustomized,
  backdropStatus,
  applyFeedback,
  hotkeyAvailable,
  pinnedWindow,
  availableFocusWindows,
  isEnabled,
  preset,
  dimOpacity,
  backdropMode,
  tintHex,
  frostStrength,
  frostTone,
  glassDepth,
  trackingMode,
  compatibilityMode,
  wholeAppFocus,
  ignoredApps,
  companionApps,
  animations,
  backdropScreens,
  leaveFullScreenClear,
  hasAccessibility,
  runningApps,
  sessionRemaining,
  sessionIsRunning,
  sessionDuration,
  launchAtLogin,
  loginError,
  currentApp,   // the last application in front other than ours
  glassNotice,  // what the desktop cannot draw of the glass, if anything
  stationaryAvailable,  // whether this desktop can keep the backdrop below a window
};

}  // namespace nimbra
