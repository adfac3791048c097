#pragma once

#include <memory>
#include <string>

#include "model/NimbraAppearanceMode.h"
#include "model/Signal.h"
#include "platform/SettingsStore.h"
#include "platform/SystemPreferences.h"

namespace nimbra {

// The name under which the program announces a change of the appearance mode.
inline constexpr const char* kAppearanceChangedNotification = "BrisvalNimbra.AppearanceChanged";

// The interface appearance: the user's mode, stored in the program's own
// domain, with the sibling product's same setting as a read-only fallback.
// Main thread only.
class NimbraAppearancePreferences final {
 public:
  static constexpr const char* kStorageKey = "nimbra-interface-appearance-v1";
  static constexpr const char* kSiblingStorageKey = "sovra-interface-appearance-v1";

  // `own` is the program's domain, `sibling` the sibling product's; either
  // may be null when it cannot be opened. The sibling is only ever read.
  NimbraAppearancePreferences(std::shared_ptr<SettingsStore> own,
                              std::shared_ptr<const SettingsStore> sibling, SystemPreferences& system);

  // Opens the program's domain and the sibling product's (build settings).
  static std::unique_ptr<NimbraAppearancePreferences> open(SettingsDomains& domains,
                                                           SystemPreferences& system);

  NimbraAppearanceMode mode() const { return mode_; }
  // A real change stores the new identifier, then emits appearanceChanged.
  // Assigning the current mode does neither.
  void setMode(NimbraAppearanceMode mode);

  // kAppearanceChangedNotification: fires once per real change of the mode.
  Signal<> appearanceChanged;

  // The desktop's look, whatever the mode.
  AppearanceName desktopAppearance() const { return system_.effectiveAppearance(); }

 private:
  std::shared_ptr<SettingsStore> own_;
  SystemPreferences& system_;
  NimbraAppearanceMode mode_ = NimbraAppearanceMode::automatic;
};

}  // namespace nimbra
