#pragma once

#include "app/DesktopBackend.h"

namespace nimbra::app {

// The X11 desktop in DISPLAY, over the program's own XCB connection, with the
// interface on Qt's xcb platform.
DesktopBackendFactory x11DesktopBackend();

}  // namespace nimbra::app
