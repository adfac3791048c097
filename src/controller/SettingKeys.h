#pragma once

namespace nimbra::setting_keys {

// The keys of the controller's settings in the program's own domain. The
// earlier product stored the same keys, so they are also what migration
// copies.
inline constexpr const char* kIsEnabled = "isEnabled";
inline constexpr const char* kPreset = "preset";
inline constexpr const char* kPresetCustomized = "presetCustomized";
inline constexpr const char* kDimOpacity = "dimOpacity";
inline constexpr const char* kBackdropMode = "backdropMode";
inline constexpr const char* kTintHex = "tintHex";
inline constexpr const char* kFrostStrength = "frostStrength";
inline constexpr const char* kFrostTone = "frostTone";
inline constexpr const char* kGlassDepth = "glassDepth";
inline constexpr const char* kTrackingMode = "trackingMode";
inline constexpr const char* kCompatibilityMode = "compatibilityMode";
inline constexpr const char* kWholeAppFocus = "wholeAppFocus";
inline constexpr const char* kIgnoredApps = "ignoredApps";
inline constexpr const char* kCompanionApps = "companionApps";
// Whether the backdrop fades in and out (on when absent).
inline constexpr const char* kAnimations = "animations";
// Which screens get the backdrop: "every" (when absent) or "focusScreen".
inline constexpr const char* kBackdropScreens = "backdropScreens";
// Whether a screen showing another application full-screen stays clear (on
// when absent).
inline constexpr const char* kLeaveFullScreenClear = "leaveFullScreenClear";
// Only ever copied from the earlier product; nothing reads it today.
inline constexpr const char* kMovementMode = "movementMode";

// Copied from the earlier product's domain where ours has nothing.
inline constexpr const char* kLegacyKeys[] = {
    kIsEnabled, kPreset,       kDimOpacity,    kBackdropMode, kTintHex,       kFrostStrength,
    kFrostTone, kGlassDepth,   kWholeAppFocus, kIgnoredApps,  kCompanionApps, kMovementMode,
};

}  // namespace nimbra::setting_keys
