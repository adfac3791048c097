#pragma once

#include <optional>
#include <string>

#include "preferences/Environment.h"

namespace nimbra::app {

// Why the program cannot run on the desktop it was started in; none when an
// X11 display is there. A Wayland session is refused even when it offers an
// X11 display for older programs: the window list and the stacking the
// backdrop relies on are not the session's own there.
std::optional<std::string> x11SessionProblem(const EnvironmentReader& environment);

}  // namespace nimbra::app
