#pragma once

#include <ostream>

namespace nimbra::app {

// `--list-windows`: the window list of the X11 display in DISPLAY as the
// program sees it; exit 0, or 2 without a display.
int listWindows(std::ostream& out);

}  // namespace nimbra::app
