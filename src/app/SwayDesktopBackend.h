#pragma once

#include "app/DesktopBackend.h"

namespace nimbra::app {

// The sway session in SWAYSOCK and WAYLAND_DISPLAY: windows, focus and the
// shortcut through sway's IPC, the backdrop as layer-shell panels. The
// interface runs on Qt's offscreen platform: this build has no Qt Wayland
// platform, and the interface's own windows on Wayland are still to come,
// so the program runs its backdrop and status lines without them.
DesktopBackendFactory swayDesktopBackend();

}  // namespace nimbra::app
