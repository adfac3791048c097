#pragma once

// The desktop's languages and look as the process environment tells them.
//
// Implements:
// - preferredLanguages(): LANGUAGE, LC_ALL, LC_MESSAGES, LANG, in the order
//   the C library honours them.
// - effectiveAppearance(): dark when GTK_THEME names a dark variant
//   ("Adwaita:dark", "Adwaita-dark"), else light.
//
// - reducesMotion(): always false. X11 has no desktop-wide reduce-motion
//   preference; GNOME's enable-animations and KDE's animation speed are read
//   by the desktop bridges that know those settings.
//
// Not implemented:
// - Change events: the environment of a running process does not change, so
//   subscriptions never fire. Live changes need XSETTINGS or the desktop
//   portal.

#include "platform/SystemPreferences.h"
#include "preferences/Environment.h"

namespace nimbra::app {

class EnvironmentSystemPreferences final : public SystemPreferences {
 public:
  explicit EnvironmentSystemPreferences(EnvironmentReader environment) : environment_(std::move(environment)) {}

  std::vector<std::string> preferredLanguages() override;
  AppearanceName effectiveAppearance() override;
  bool reducesMotion() override { return false; }
  Connection subscribe(SystemPreferencesEvent, std::function<void()>) override { return Connection(); }

 private:
  EnvironmentReader environment_;
};

}  // namespace nimbra::app
