#pragma once

#include <ostream>

#include "app/BackendChoice.h"

namespace nimbra::app {

// Prints the window list of `desktop` as the program sees it, for a bug
// report; exit code 0, or 2 when that desktop cannot be read here.
int listWindows(DesktopKind desktop, std::ostream& out);

}  // namespace nimbra::app
