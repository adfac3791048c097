#pragma once

#include "app/DesktopBackend.h"

namespace nimbra::app {

// The KDE Plasma (KWin) Wayland session in WAYLAND_DISPLAY and the session
// bus: windows, activation and the shortcut through our script in KWin, the
// backdrop as layer-shell panels (or toplevels the script keeps below the
// focus window). The interface runs on Qt's Wayland platform; the script
// places the panel at the tray item's click (inside the work area,
// frameless, in front, with the focus) and brings the settings window to
// the front. Not done: blur behind the interface's windows.
DesktopBackendFactory kwinDesktopBackend();

}  // namespace nimbra::app
