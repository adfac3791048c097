#pragma once

#include "app/DesktopBackend.h"

namespace nimbra::app {

// The sway session in SWAYSOCK and WAYLAND_DISPLAY: windows, focus and the
// shortcut through sway's IPC, the backdrop as layer-shell panels, the
// interface on Qt's Wayland platform, its windows placed and raised through
// sway's IPC.
DesktopBackendFactory swayDesktopBackend();

}  // namespace nimbra::app
