#pragma once

#include "app/DesktopBackend.h"

namespace nimbra::app {

// The Hyprland session in HYPRLAND_INSTANCE_SIGNATURE and WAYLAND_DISPLAY:
// windows, focus and the shortcut through Hyprland's IPC sockets, the
// backdrop as layer-shell panels. The interface runs on Qt's offscreen
// platform, as on sway.
DesktopBackendFactory hyprlandDesktopBackend();

}  // namespace nimbra::app
