#pragma once

#include "app/DesktopBackend.h"

namespace nimbra::app {

// A GNOME session on Wayland: windows, focus, the backdrop and the shortcut
// through the program's GNOME Shell extension on the session bus. Before Qt
// starts, the extension's state is checked: a switched-off extension is
// switched on through the shell's extension service, anything else is one
// message saying what to do. The interface runs on Qt's offscreen platform
// as on sway (the interface's own windows on Wayland are still to come).
DesktopBackendFactory gnomeDesktopBackend();

}  // namespace nimbra::app
