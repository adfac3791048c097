#pragma once

#include "app/DesktopBackend.h"

namespace nimbra::app {

// The KDE Plasma (KWin) Wayland session in WAYLAND_DISPLAY and the session
// bus: windows, activation and the shortcut through our script in KWin, the
// backdrop as layer-shell panels. The interface runs on Qt's offscreen
// platform, as on sway.
DesktopBackendFactory kwinDesktopBackend();

}  // namespace nimbra::app
