#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/Signal.h"
#include "platform/BackdropLayers.h"

namespace nimbra {

enum class SystemPreferencesEvent {
  localeChanged,      // the preferred languages changed
  appearanceChanged,  // the desktop switched between its light and dark look
  motionChanged,      // the desktop's reduce-motion choice changed
};

// The user's desktop-wide choices that are not window-server services: the
// languages and the light or dark look. The program fills it from what the
// desktop offers (the environment today; XSETTINGS or a desktop portal
// later). One source feeds the backdrop's style and the interface.
class SystemPreferences {
 public:
  virtual ~SystemPreferences() = default;
  // The user's preferred languages, most preferred first (codes such as
  // "pt-BR", "zh_CN.UTF-8"). Empty when unknown.
  virtual std::vector<std::string> preferredLanguages() = 0;
  // The desktop's look; light when it cannot be told.
  virtual AppearanceName effectiveAppearance() = 0;
  // Whether the user asked the desktop for less motion (GNOME's
  // enable-animations off, KDE's animation speed at instant). False when the
  // desktop does not say: plain X11 has no such preference.
  virtual bool reducesMotion() = 0;
  // Calls `callback` on the main thread each time `event` happens. Ends when
  // the connection goes.
  [[nodiscard]] virtual Connection subscribe(SystemPreferencesEvent event, std::function<void()> callback) = 0;
};

}  // namespace nimbra
